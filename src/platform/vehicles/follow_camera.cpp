/*
 * Chases a target in late update: eases the position towards a spot behind and above it, cuts that
 * short at walls, turns towards the look point, then adjusts the field of view and adds shake.
 * Shake comes last because it offsets the finished position. The private helpers count on a
 * non-null target, so snap and late_update test it first.
 */
#include "platform/vehicles/follow_camera.hpp"

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/rigidbody.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

#include <algorithm>
#include <cmath>

namespace pc {

// Looked up afresh on each call, so a changed target takes effect at once; the setters drop their
// value when there is no controller.
MotorbikeController* FollowCamera::followed_controller() const {
    GameObject* t = target.get();
    return t ? t->get_component_in_parent<MotorbikeController>() : nullptr;
}

void FollowCamera::set_forward_throttle(float value) {
    if (auto* c = followed_controller()) c->forward_input = value;
}
void FollowCamera::set_reverse_throttle(float value) {
    if (auto* c = followed_controller()) c->reverse_input = value;
}
void FollowCamera::set_steering(float value) {
    if (auto* c = followed_controller()) c->steer_input = value;
}
void FollowCamera::set_shift(bool on) {
    if (auto* c = followed_controller()) c->shift_input = on;
}

Vec3 FollowCamera::look_point() const {
    if (GameObject* r = rider.get()) return r->transform().position();
    return target->transform().position() + Vec3::up() * look_height;
}

Vec3 FollowCamera::wanted_position(Vec3 look) const {
    Vec3 f = target->transform().forward();
    // Levelling the heading keeps the target's pitch from swinging the camera up and down.
    f.y = 0;
    f = f.normalized();
    if (f == Vec3{}) f = Vec3::forward();
    return look - f * distance + Vec3::up() * (height - look_height);
}

// Pulls the camera in front of any wall between it and what it looks at.
Vec3 FollowCamera::unclipped(Vec3 look, Vec3 wanted) const {
    Physics* physics = engine().service<Physics>();
    if (!physics) return wanted;
    Vec3 d = wanted - look;
    float len = d.length();
    if (len < 1e-4f) return wanted;
    const Rigidbody* own = target->get_component_in_parent<Rigidbody>();
    RaycastHit hit;
    if (!physics->sphere_cast(look, clip_radius, d, len, hit, own)) return wanted;
    // Stops at the hit but no nearer than min_distance: by default a hit at 3 m gives 3 m and one
    // at 0.3 m gives 0.8. A wanted spot nearer than that lowers the floor to its own distance.
    return look + d / len * std::max(std::min(min_distance, len), hit.distance);
}

void FollowCamera::snap() {
    if (!target) return;
    Vec3 look = look_point();
    transform().set_position(unclipped(look, wanted_position(look)));
    transform().look_at(look);
}

void FollowCamera::late_update() {
    if (!target) return;
    float dt = engine().time().delta_time();
    // Besides having nothing to smooth, a zero step would make shake_on_impact divide by zero.
    if (dt <= 0) return;
    Vec3 look = look_point();
    Vec3 wanted = wanted_position(look);
    // The exponential keeps the easing independent of frame rate: at damping 6, a 1/60 s frame
    // closes about 9.5% of the gap. Walls are tested on the eased point, since that is where the
    // camera goes.
    Vec3 pos = lerp(transform().position(), wanted, 1 - std::exp(-position_damping * dt));
    transform().set_position(unclipped(look, pos));
    Quat aim = Quat::look_rotation((look - transform().position()).normalized(), Vec3::up());
    transform().set_rotation(slerp(transform().rotation(), aim, 1 - std::exp(-rotation_damping * dt)));
    widen_with_speed(dt);
    shake_on_impact(dt);
}

void FollowCamera::shake_on_impact(float dt) {
    const Rigidbody* rb = target->get_component_in_parent<Rigidbody>();
    if (!rb) return;
    const Vec3 v = rb->velocity();
    // The first frame has no earlier velocity, so a body already moving does not register as a
    // jolt.
    const float jolt = seen_velocity_ ? (v - last_velocity_).length() / dt : 0;
    last_velocity_ = v;
    seen_velocity_ = true;
    // A 2 m/s change over 0.02 s is 100 m/s², giving (100 - 25) * 0.004 = 0.3 m. The max keeps a
    // weaker jolt from cutting a stronger shake short.
    if (jolt > shake_threshold) shake_ = std::max(shake_, (jolt - shake_threshold) * shake_per_impact);
    if (shake_ < 1e-3f) {
        shake_ = 0;
        return;
    }
    // Two incommensurate wobbles, so the shake does not look like a swing.
    shake_phase_ += dt;
    const Vec3 offset = transform().right() * (std::sin(shake_phase_ * 47) * shake_) +
                        transform().up() * (std::sin(shake_phase_ * 61 + 1) * shake_);
    transform().set_position(transform().position() + offset);
    shake_ *= std::exp(-shake_decay * dt);
}

void FollowCamera::widen_with_speed(float dt) {
    Camera* cam = game_object().get_component<Camera>();
    if (!cam) return;
    // Negative means not read yet. The resting view is taken once, before the first widening, so
    // later frames do not build on a widened value.
    if (rest_fov_ < 0) rest_fov_ = cam->field_of_view;
    const Rigidbody* rb = target->get_component_in_parent<Rigidbody>();
    const float v = rb ? rb->velocity().length() : 0;
    const float wanted = rest_fov_ + speed_fov * std::clamp(v / std::max(1.0f, fov_full_speed), 0.0f, 1.0f);
    cam->field_of_view += (wanted - cam->field_of_view) * (1 - std::exp(-2 * dt));
}

}  // namespace pc
