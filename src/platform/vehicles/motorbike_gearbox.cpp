#include "platform/vehicles/motorbike_gearbox.hpp"

#include "platform/vehicles/motorbike_tuning.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {
// Revs just after a change up, as a fraction of the way from idle to the redline.
constexpr float kShiftDrop = 0.45f;
}  // namespace

GearState virtual_gearbox(const MotorbikeTuning& tuning, float speed, float throttle) {
    GearState out;
    const int gears = std::max(1, tuning.gears);
    const float top = std::max(1.0f, tuning.top_speed);
    const float range = std::max(0.0f, tuning.redline_rpm - tuning.idle_rpm);
    const float t = std::clamp(throttle, 0.0f, 1.0f);
    const float f = std::clamp(std::abs(speed) / top, 0.0f, 1.0f) * static_cast<float>(gears);
    out.gear = std::clamp(static_cast<int>(f) + 1, 1, gears);
    const float in_gear = std::min(1.0f, f - static_cast<float>(out.gear - 1));
    // First gear starts from idle (the clutch slips); the others from the shift point.
    const float from = out.gear == 1 ? 0.15f * t : kShiftDrop;
    const float rev = std::max(from + (1 - from) * in_gear, 0.3f * t);
    out.rpm = tuning.idle_rpm + range * std::min(1.0f, rev);
    out.load = t * (1 - 0.5f * rev * rev);
    return out;
}

}  // namespace pc
