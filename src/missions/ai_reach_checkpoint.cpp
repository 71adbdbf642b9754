/*
 * Wins the mission once when the AI car enters a trigger tagged as the finish line, raising its
 * drag to slow it down.
 */
#include "missions/ai_reach_checkpoint.hpp"

#include "missions/objective_support.hpp"
#include "platform/collider.hpp"
#include "platform/game_object.hpp"
#include "platform/rigidbody.hpp"

namespace pc {

void AIReachCheckpoint::on_enable() {
    IsInMission = true;
    set_drag(kRunningDrag);
}

void AIReachCheckpoint::on_trigger_enter(Collider& other) {
    if (!IsInMission || !other.is_trigger() || !other.game_object().compare_tag(kFinishLineTag)) return;
    // Cleared first, so further finish-line contacts cannot report another win.
    IsInMission = false;
    set_drag(kFinishedDrag);
    objective::report_won();
}

void AIReachCheckpoint::set_drag(float drag) {
    if (Rigidbody* body = get_component<Rigidbody>()) body->drag = drag;
}

}  // namespace pc
