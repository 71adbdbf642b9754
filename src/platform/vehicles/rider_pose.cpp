#include "platform/vehicles/rider_pose.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/physics.hpp"
#include "platform/rigidbody.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "platform/vehicles/posed_part.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace pc {
namespace {

constexpr float kPoseRate = 4;  // per second: how fast the rider moves into a new pose
constexpr float kGravity = 9.81f;
constexpr float kThrowShare = 0.7f;  // of the bike's speed the rider keeps leaving it
constexpr float kThrowHop = 3;       // m/s up off the seat
constexpr float kThrowSpin = 420;    // degrees a second
constexpr float kWallBounce = 0.3f;
constexpr float kSlide = 5;            // per second: sliding on the road slows the rider
constexpr float kLyingHeight = 0.15f;  // the hips above the ground, lying

}  // namespace

void RiderPose::start() {
    torso_ = posed_part(game_object(), "Torso");
    head_ = posed_part(game_object(), "Head");
    leg_ = posed_part(game_object(), "LeftLeg");
    seat_ = transform().local_position();
    seat_rotation_ = transform().local_rotation();
}

void RiderPose::sit() {
    transform().set_local_position(seat_);
    transform().set_local_rotation(seat_rotation_);
    thrown_ = false;
}

void RiderPose::fly(const MotorbikeController& bike, float dt) {
    if (!thrown_) {
        thrown_ = true;
        velocity_ = bike.thrown_velocity() * kThrowShare + Vec3::up() * kThrowHop;
        spin_ = kThrowSpin;
        tumbled_ = 0;
    }
    Vec3 along = Vec3{velocity_.x, 0, velocity_.z};
    const Vec3 travel = along.length() > 0.1f ? along.normalized() : bike.transform().forward();
    Vec3 p = transform().position();
    Physics* physics = engine().service<Physics>();
    const Rigidbody* body = bike.game_object().get_component<Rigidbody>();
    RaycastHit hit;
    // A wall knocks the rider back off it; the ground under the rider stops the fall.
    if (physics && along.length() > 0.1f &&
        physics->raycast(p, travel, along.length() * dt + 0.3f, hit, body) && std::abs(hit.normal.y) < 0.6f) {
        velocity_.x *= -kWallBounce;
        velocity_.z *= -kWallBounce;
    }
    float ground = p.y - 1.0f;
    if (physics && physics->raycast(p + Vec3::up(), -Vec3::up(), 50, hit, body)) ground = hit.point.y;
    velocity_.y -= kGravity * dt;
    p += velocity_ * dt;
    const bool lying = p.y <= ground + kLyingHeight;
    if (lying) {
        p.y = ground + kLyingHeight;
        velocity_.y = std::max(velocity_.y, 0.0f);
        velocity_.x *= std::exp(-kSlide * dt);
        velocity_.z *= std::exp(-kSlide * dt);
        spin_ *= std::exp(-kSlide * dt);
    }
    tumbled_ += spin_ * dt;
    transform().set_position(p);
    // Head over heels about the side, settling on the back, face up, head the way it slid.
    const Vec3 side = cross(Vec3::up(), travel);
    const Quat upright = Quat::look_rotation(travel, Vec3::up());
    const Quat tumbling = Quat::angle_axis(tumbled_, side) * upright;
    const Quat on_back = Quat::look_rotation(Vec3::up(), travel);
    transform().set_rotation(lying ? slerp(tumbling, on_back, std::min(1.0f, 1 - spin_ / kThrowSpin + 0.2f))
                                   : tumbling);
}

void RiderPose::late_update() {
    const MotorbikeController* bike = game_object().get_component_in_parent<MotorbikeController>();
    if (!bike) return;
    const float dt = std::min(0.1f, engine().time().delta_time());
    if (bike->down()) {
        fly(*bike, dt);
        return;
    }
    if (thrown_) sit();
    const float v = std::abs(bike->forward_speed());
    const float top = std::max(1.0f, bike->tuning.top_speed);
    const float k = std::min(1.0f, kPoseRate * dt);
    const float tuck_target = std::clamp((v / top - 0.3f) / 0.5f, 0.0f, 1.0f);
    tuck_now_ += (tuck_target - tuck_now_) * k;
    const float foot_target = bike->grounded() && v < 1.0f ? 1.0f : 0.0f;
    foot_ += (foot_target - foot_) * std::min(1.0f, 2 * kPoseRate * dt);
    if (torso_.transform)
        torso_.transform->set_local_rotation(torso_.rest * Quat::euler(tuck * tuck_now_, 0, 0));
    if (head_.transform)
        // The head stays level with the road while the torso tucks, and looks into the turn.
        head_.transform->set_local_rotation(head_.rest *
                                            Quat::euler(-tuck * tuck_now_, bike->steering() * head_turn, 0));
    if (leg_.transform) leg_.transform->set_local_rotation(slerp(leg_.rest, foot_down, foot_));
}

}  // namespace pc
