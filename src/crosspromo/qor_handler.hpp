#pragma once

#include "platform/component.hpp"
#include "platform/ref.hpp"
#include "platform/ui/raw_image.hpp"

#include <string_view>

namespace pc {

// A cross-promotion banner on a screen: shows banner `bannerID` of the main or the
// backscreen list once that list is ready, and opens the promoted game when pressed.
class QOR_Handler final : public Component {
public:
    // Schemes a banner may open: the web, and the store application's own.
    static constexpr std::string_view kStoreScheme = "market";

    int bannerID = 0;
    bool backscreen_ad = false;
    bool textureSet = false;
    float LastUpdated = 0;
    Ref<RawImage> TextureQor;

    void FncBtnPress();

private:
    void awake() override;
    void start() override;
    void update() override;

    void LoadTexture();
    [[nodiscard]] bool ListReady() const;
    [[nodiscard]] float ListLastUpdated() const;
};

// Whether an address may be handed to the device: http, https or the store's scheme.
[[nodiscard]] bool IsOpenableAdURL(std::string_view url);

}  // namespace pc
