/*
 * Looks up the bike's model parts once in start(), with their rest poses, and poses them from the
 * controller's state in late_update(). Each pose is rebuilt from the stored rest, so turns and
 * travel never accumulate in the transforms. Parts not found keep a null transform and are
 * skipped.
 */
#include "platform/vehicles/motorbike_rig.hpp"

#include "platform/game_object.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "platform/vehicles/posed_part.hpp"

#include <algorithm>
#include <numbers>
#include <string_view>
#include <utility>

namespace pc {

void MotorbikeRig::start() {
    front_ = posed_part(game_object(), "FrontWheel");
    rear_ = posed_part(game_object(), "RearWheel");
    fork_ = posed_part(game_object(), "Fork");
    tail_.clear();
    if (GameObject* tail = find_descendant(game_object(), "TailLight")) {
        tail_ = tail->get_components_in_children<MeshRenderer>(true);
        // One material stands for the whole light: releasing the brake gives the first renderer's
        // material to all of them.
        if (!tail_.empty()) tail_off_ = tail_.front()->material;
    }
    // A bike on show stands with its engine off.
    if (GameObject* beam = find_descendant(game_object(), "HeadlightBeam"))
        beam->set_active(game_object().get_component<MotorbikeController>() != nullptr);
}

void MotorbikeRig::late_update() {
    const MotorbikeController* bike = game_object().get_component<MotorbikeController>();
    if (!bike) return;
    const float spin = bike->wheel_spin() * 180 / std::numbers::pi_v<float>;
    // The model's rest pose counts as the bike standing on its springs, so only compression beyond
    // the sag moves a wheel.
    const float sag = MotorbikeController::rest_compression();
    for (auto [p, pressed] :
         {std::pair{&front_, bike->front_compression()}, std::pair{&rear_, bike->rear_compression()}})
        if (p->transform) {
            p->transform->set_local_rotation(p->rest * Quat::euler(spin, 0, 0));
            // Along the parent's up: the fork's own axis for the front wheel.
            const float travel = std::clamp(pressed - sag, -droop, bump);
            p->transform->set_local_position(p->rest_position + Vec3::up() * travel);
        }
    if (fork_.transform) {
        // The bars turn far at walking pace; at speed the bike steers by leaning.
        const float fade = std::clamp(1 - std::abs(bike->forward_speed()) / 15, 0.15f, 1.0f);
        // At 5 m/s fade is 2/3, so full steering turns the fork 20 of 30 degrees; from 12.75 m/s
        // it stays at 0.15, or 4.5 degrees.
        fork_.transform->set_local_rotation(fork_.rest *
                                            Quat::euler(0, bike->steering() * steer_lock * fade, 0));
    }
    const bool lit = bike->braking();
    // Materials are swapped only when the state changes.
    if (lit != lit_ && brake_light_on)
        for (MeshRenderer* r : tail_) r->material = lit ? brake_light_on : tail_off_;
    lit_ = lit;
}

}  // namespace pc
