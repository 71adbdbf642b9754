#pragma once

#include "platform/component.hpp"

namespace pc {

class Image;
class Text;

// Keeps the bike within a safe distance of a target; getting farther away loses the mission.
class TargetDistanceHandler final : public Component {
public:
    float SafeDistance = 100;
    Ref<Text> DistanceText;
    Ref<Image> DistaceImage;
    Ref<GameObject> Player;
    Ref<GameObject> Target;
    bool IsInMission = false;

private:
    void start() override;
    void on_enable() override;
    void update() override;
};

}  // namespace pc
