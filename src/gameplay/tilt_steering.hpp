#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

#include <optional>

namespace pc {

// Steering by turning the device like a wheel, where it has an accelerometer and the player
// turned tilt steering on: the screen's roll away from the pose the player calibrated steers,
// past a small dead zone, up to full lock. Keys, thumb pads and sticks that steer win over it.
class TiltSteering final : public Component {
public:
    static constexpr float kDeadZoneDegrees = 3;
    static constexpr float kFullLockDegrees = 25;
    // With less of gravity than this in the screen's plane (m/s²) the device lies nearly flat
    // and its roll means nothing.
    static constexpr float kMinInPlane = 3;

    // The device's roll in degrees from its natural upright pose, growing as it turns clockwise
    // in the player's hands; empty when it lies too flat to tell.
    [[nodiscard]] static std::optional<float> roll_degrees(Vec3 acceleration);
    // Steering -1..1 (right positive) for a roll of `roll` degrees when `neutral` rides straight.
    [[nodiscard]] static float steer_for(float roll, float neutral);

private:
    void start() override;
    void update() override;
    void on_disable() override;

    bool on_ = false;
    float neutral_ = 0;
    bool steering_ = false;  // the held steer is this one's
};

}  // namespace pc
