/*
 * Eases a rider's joints towards a pose chosen from the bike's speed, ground contact and steering.
 * start() records the rest rotations; late_update() then moves the blend values tuck_now_ and
 * foot_ part of the way to their targets and applies them on top of that rest.
 */
#include "platform/vehicles/rider_pose.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "platform/vehicles/posed_part.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace pc {
namespace {

constexpr float kPoseRate = 4;  // per second: how fast the rider moves into a new pose

}  // namespace

void RiderPose::start() {
    torso_ = posed_part(game_object(), "Torso");
    head_ = posed_part(game_object(), "Head");
    leg_ = posed_part(game_object(), "LeftLeg");
}

void RiderPose::late_update() {
    const MotorbikeController* bike = game_object().get_component_in_parent<MotorbikeController>();
    if (!bike) return;
    // A long frame counts as 0.1 s at most, so the tuck closes no more than 0.4 of its gap at
    // once.
    const float dt = std::min(0.1f, engine().time().delta_time());
    const float v = std::abs(bike->forward_speed());
    const float top = std::max(1.0f, bike->tuning.top_speed);
    const float k = std::min(1.0f, kPoseRate * dt);
    // Tucking starts at 30% of top speed and is complete at 80%; with a top speed of 38, 20.9 m/s
    // gives 0.5.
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
