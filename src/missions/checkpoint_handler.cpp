/*
 * Advances a checkpoint chain when the bike enters, with each checkpoint switching on its
 * successor and itself off. Enabling one makes it collectable again.
 */
#include "missions/checkpoint_handler.hpp"

#include "missions/mission_2d_arrow_direction.hpp"
#include "missions/objective_support.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"

namespace pc {

void CheckpointHandler::on_enable() { IsCheckpointCollected = false; }

void CheckpointHandler::on_trigger_enter(Collider& other) {
    if (IsCheckpointCollected || !objective::is_bike(other)) return;
    // Set before anything else, so a second collider of the bike cannot collect it twice.
    IsCheckpointCollected = true;
    objective::play_increase_cash();
    if (IsLastCheckpoint) {
        objective::report_won();
    } else if (NextCheckpoint) {
        if (Mission2DArrowDirection* arrow = Mission2DArrowDirection::Instance.get())
            arrow->target = NextCheckpoint;
        NextCheckpoint->set_active(true);
    } else {
        log_warning("CheckpointHandler: '{}' is not the last checkpoint but has no next one",
                    game_object().name());
    }
    // Runs on the error path too, so a broken chain still removes this checkpoint.
    game_object().set_active(false);
}

}  // namespace pc
