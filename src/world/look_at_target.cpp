/*
 * Turns its object to the target's current position on each update. The target is looked up every
 * time, so one assigned later is followed, while its absence is logged only once.
 */
#include "world/look_at_target.hpp"

#include "platform/log.hpp"
#include "platform/transform.hpp"

namespace pc {

void LookAtTarget::update() {
    GameObject* t = target.get();
    if (!t) {
        if (!warnedNoTarget_) {
            warnedNoTarget_ = true;
            log_warning("LookAtTarget on '{}' has no target; it keeps its rotation", game_object().name());
        }
        return;
    }
    transform().look_at(t->transform().position(), Vec3::up());
}

}  // namespace pc
