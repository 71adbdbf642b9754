#pragma once

#include "platform/component.hpp"
#include "platform/engine.hpp"

namespace pc {

// Inert until the rewarded-video network is wired in: a request for a video is accepted and
// no video ever completes, so no reward is paid.
class PlexaAdsManager final : public Component {
public:
    static inline Ref<PlexaAdsManager> Instance;
    int rewardIndex = 0;

    void ShowRewardedVideo2() {}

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
