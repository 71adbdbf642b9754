#include "platform/vehicles/rider_pose.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace pc {
namespace {

GameObject* find_below(GameObject& g, std::string_view name) {
    for (std::size_t i = 0; i < g.child_count(); ++i) {
        GameObject* c = g.child(i);
        if (c->name() == name) return c;
        if (GameObject* d = find_below(*c, name)) return d;
    }
    return nullptr;
}

constexpr float kPoseRate = 4;  // per second: how fast the rider moves into a new pose

}  // namespace

void RiderPose::start() {
    auto joint = [&](std::string_view name) {
        Joint j;
        if (GameObject* g = find_below(game_object(), name)) {
            j.transform = &g->transform();
            j.rest = g->transform().local_rotation();
        }
        return j;
    };
    torso_ = joint("Torso");
    head_ = joint("Head");
    leg_ = joint("LeftLeg");
}

void RiderPose::late_update() {
    const MotorbikeController* bike = game_object().get_component_in_parent<MotorbikeController>();
    if (!bike) return;
    const float dt = std::min(0.1f, engine().time().delta_time());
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
