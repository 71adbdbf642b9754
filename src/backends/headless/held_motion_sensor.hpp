#pragma once

#include "platform/motion_sensor.hpp"

namespace pc {

// An accelerometer whose reading is set by hand: what a machine without one reports (nothing),
// and what scripts and tests tilt.
class HeldMotionSensor final : public MotionSensor {
public:
    void hold(std::optional<Vec3> reading) { reading_ = reading; }
    [[nodiscard]] std::optional<Vec3> acceleration() const override { return reading_; }

private:
    std::optional<Vec3> reading_;
};

}  // namespace pc
