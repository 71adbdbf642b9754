/*
 * Turns the accelerometer's reading into the "steer" control on each update: the reading gives a
 * roll, and its distance from the calibrated neutral gives the steer. The steering_ flag records
 * whether this component holds the control, so it releases only what it set.
 */
#include "gameplay/tilt_steering.hpp"

#include "core/player_settings.hpp"
#include "platform/control_bindings.hpp"
#include "platform/engine.hpp"
#include "platform/motion_sensor.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pc {

std::optional<float> TiltSteering::roll_degrees(Vec3 a) {
    if (std::hypot(a.x, a.y) < kMinInPlane) return std::nullopt;
    // The reading points away from the ground; turning the device clockwise turns that
    // direction anticlockwise in the device's own axes.
    return std::atan2(a.y, a.x) * 180 / std::numbers::pi_v<float>;
}

float TiltSteering::steer_for(float roll, float neutral) {
    // Roll 170 against neutral -170 differs by 340, which wraps to -20; past the dead zone that
    // leaves 17 of 22 degrees, a steer of about -0.77.
    const float d = std::remainder(roll - neutral, 360.0f);  // the short way round
    const float past = std::abs(d) - kDeadZoneDegrees;
    if (past <= 0) return 0;
    return std::copysign(std::min(1.0f, past / (kFullLockDegrees - kDeadZoneDegrees)), d);
}

void TiltSteering::start() {
    // Without stored preferences on_ stays false and tilt never steers.
    if (!engine().has_prefs()) return;
    on_ = PlayerSettings::tilt_steering(engine().prefs());
    neutral_ = PlayerSettings::tilt_neutral(engine().prefs());
}

void TiltSteering::update() {
    std::optional<float> steer;
    if (const auto* sensor = on_ ? engine().service<MotionSensor>() : nullptr)
        if (auto a = sensor->acceleration())
            if (auto roll = roll_degrees(*a)) steer = steer_for(*roll, neutral_);
    Input& in = engine().input();
    if (const auto* bindings = engine().service<ControlBindings>(); bindings && bindings->drives("steer")) {
        // The claim is dropped without a release, which leaves the control to the bindings.
        steering_ = false;  // the player's keys, pads or stick steer now
        return;
    }
    if (steer) {
        in.set_control("steer", *steer);
        steering_ = true;
    } else if (steering_) {
        // No usable reading: let go once, or the last steer would stay held.
        in.release_control("steer");
        steering_ = false;
    }
}

void TiltSteering::on_disable() {
    if (steering_) engine().input().release_control("steer");
    steering_ = false;
}

}  // namespace pc
