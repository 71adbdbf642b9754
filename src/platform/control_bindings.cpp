#include "platform/control_bindings.hpp"

#include "platform/engine.hpp"
#include "platform/gamepad.hpp"
#include "platform/input.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

float key(const Input& in, std::string_view a, std::string_view b = {}) {
    return in.get_key(a) || (!b.empty() && in.get_key(b)) ? 1.0f : 0.0f;
}

float dead_zone(float v) { return std::abs(v) < ControlBindings::kStickDeadZone ? 0.0f : v; }

}  // namespace

void ControlBindings::begin_frame(Engine& engine) { apply(engine.input()); }

void ControlBindings::apply(Input& in) {
    float throttle = std::max(key(in, "w", "up"), dead_zone(in.get_axis(gamepad::kRightTrigger)));
    float brake = std::max(key(in, "s", "down"), dead_zone(in.get_axis(gamepad::kLeftTrigger)));
    float steer = key(in, "d", "right") - key(in, "a", "left") + dead_zone(in.get_axis(gamepad::kLeftX));
    float shift = std::max(key(in, "left shift", "right shift"), key(in, gamepad::kRightShoulder));
    feed(in, "throttle", std::clamp(throttle, 0.0f, 1.0f));
    feed(in, "brake", std::clamp(brake, 0.0f, 1.0f));
    feed(in, "steer", std::clamp(steer, -1.0f, 1.0f));
    feed(in, "shift", shift);
}

void ControlBindings::feed(Input& in, const std::string& control, float value) {
    bool& owned = owned_[control];
    if (value != 0) {
        in.set_control(control, value);
        owned = true;
    } else if (owned) {
        in.release_control(control);
        owned = false;
    }
}

}  // namespace pc
