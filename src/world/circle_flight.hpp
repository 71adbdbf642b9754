#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace pc {

// Flies its object round a circle at a steady speed, nose along its path (a patrolling
// helicopter). Runs on the scaled clock, so it hovers while the game is paused.
class CircleFlight final : public Component {
public:
    Vec3 centre;
    float radius = 200;
    float speed = 25;  // m/s along the circle

    [[nodiscard]] float angle() const { return angle_; }

private:
    void update() override;

    float angle_ = 0;  // radians, from +x towards +z
};

}  // namespace pc
