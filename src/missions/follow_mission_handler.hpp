#pragma once

#include "platform/component.hpp"

#include <string_view>

namespace pc {

// A finish that the scene decides: an animation, a sequence or a control calls MissionComplete.
class FollowMissionHandler final : public Component {
public:
    static constexpr std::string_view kMissionComplete = "MissionComplete";

    FollowMissionHandler();

    void MissionComplete();
};

}  // namespace pc
