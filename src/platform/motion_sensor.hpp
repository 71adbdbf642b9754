#pragma once

#include "platform/math.hpp"

#include <optional>

namespace pc {

// The device's accelerometer, where it has one; a service of the input back-end.
class MotionSensor {
public:
    virtual ~MotionSensor() = default;
    // The latest reading in m/s², gravity included (a device lying still reads about 9.8
    // upwards), in the device's own axes: x to the right of its natural orientation, y up it,
    // z out of the screen. Empty when the device has no accelerometer.
    [[nodiscard]] virtual std::optional<Vec3> acceleration() const = 0;
};

}  // namespace pc
