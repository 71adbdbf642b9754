#pragma once

#include "platform/component.hpp"

#include <string_view>

namespace pc {

// A trigger volume in the city that offers one mission: it stops the bike, fades the screen
// and a moment later asks the mission manager for the offer.
class MissionSelectionHandler final : public Component {
public:
    static constexpr float kOfferDelay = 0.4f;  // real seconds
    static constexpr float kRearmDelay = 0.5f;  // game seconds
    static constexpr std::string_view kEnableAfterSceonds = "EnableAfterSceonds";

    static inline Ref<MissionSelectionHandler> Instance;

    int LevelNumber = 0;
    bool IsMissionPopupEnabled = false;

    MissionSelectionHandler();

private:
    void awake() override;
    void on_enable() override;
    void on_trigger_enter(Collider& other) override;

    void EnableAfterSceonds();
    void EnableMission();
};

}  // namespace pc
