#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace pc {

class MotorbikeController;

// A chase camera on the camera's object. It follows `target` (the followed transform's
// object) from behind and above, looks at the rider when there is one, and pulls in
// rather than passing through walls. Its four input operations hand the on-screen controls
// to the motorbike controller of the followed object.
class FollowCamera final : public Component {
public:
    Ref<GameObject> target;
    Ref<GameObject> rider;
    float distance = 5.5f;
    float height = 2.2f;
    float look_height = 1.0f;     // above the target when there is no rider
    float position_damping = 6;   // per second
    float rotation_damping = 10;  // per second
    float clip_radius = 0.25f;
    float min_distance = 0.8f;
    // The Camera on this object widens from its resting field of view by up to `speed_fov`
    // degrees as the followed body nears `fov_full_speed` (m/s), for a sense of speed.
    float speed_fov = 18;
    float fov_full_speed = 60;
    // A jolt of the followed body (a landing, a hit) harder than `shake_threshold` m/s²
    // shakes the view by `shake_per_impact` metres per m/s² over it, dying away at
    // `shake_decay` per second. Riding, braking and cornering stay under the threshold.
    float shake_threshold = 25;
    float shake_per_impact = 0.004f;
    float shake_decay = 5;

    // The current shake, in metres.
    [[nodiscard]] float shake() const { return shake_; }

    void set_forward_throttle(float value);
    void set_reverse_throttle(float value);
    void set_steering(float value);
    void set_shift(bool on);

    // The controller on the followed object or one of its ancestors.
    [[nodiscard]] MotorbikeController* followed_controller() const;
    // Snaps to the resting place behind the target, without smoothing.
    void snap();

private:
    void late_update() override;

    [[nodiscard]] Vec3 look_point() const;
    [[nodiscard]] Vec3 wanted_position(Vec3 look) const;
    [[nodiscard]] Vec3 unclipped(Vec3 look, Vec3 wanted) const;
    void widen_with_speed(float dt);
    void shake_on_impact(float dt);

    float rest_fov_ = -1;
    float shake_ = 0;
    float shake_phase_ = 0;
    Vec3 last_velocity_;
    bool seen_velocity_ = false;
};

}  // namespace pc
