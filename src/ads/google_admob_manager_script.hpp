#pragma once

#include "platform/component.hpp"
#include "platform/engine.hpp"

namespace pc {

// Inert until the first ad network is wired in: play asks for banners and interstitials at
// its fixed moments and carries on whatever the answer, so doing nothing is a valid answer.
class GoogleAdmobManagerScript final : public Component {
public:
    static inline Ref<GoogleAdmobManagerScript> Instance;
    int rewardIndex = 0;

    void ShowBanner() {}
    void HideBanner() {}
    void ShowInterstitialAd() {}

private:
    void awake() override {
        if (Instance) {
            engine().destroy(game_object());
            return;
        }
        Instance = this;
        engine().keep_alive(game_object());
    }
};

} // namespace pc
