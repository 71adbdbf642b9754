#pragma once

#include "platform/component.hpp"
#include "platform/material.hpp"
#include "platform/math.hpp"
#include "platform/vehicles/posed_part.hpp"

#include <vector>

namespace pc {

class MeshRenderer;
class MotorbikeController;
class Transform;

// Moves the parts of a bike's model with its controller on the same object: the wheels roll
// with the ground and ride up and down on their springs (the front one along the fork), the
// fork turns with the steering and the brake light lights while braking.
// The parts are the descendants named "FrontWheel", "RearWheel", "Fork", "TailLight" and
// "HeadlightBeam"; any that are missing are left out. Without a controller (a bike on show)
// nothing moves and the headlight's beam is off.
class MotorbikeRig final : public Component {
public:
    // Drawn on the brake light's parts while braking; the model's own material otherwise.
    MaterialPtr brake_light_on;
    float steer_lock = 30;  // degrees of handlebar turn at full steering, walking pace
    // Metres a wheel is drawn moving from where the model has it: up to `bump` up as its spring
    // is pressed beyond the bike's resting sag, up to `droop` down as it hangs in the air.
    float bump = 0.16f;
    float droop = 0.1f;

    [[nodiscard]] bool brake_light_lit() const { return lit_; }

private:
    void start() override;
    void late_update() override;

    PosedPart front_, rear_, fork_;
    std::vector<MeshRenderer*> tail_;
    MaterialPtr tail_off_;
    bool lit_ = false;
};

}  // namespace pc
