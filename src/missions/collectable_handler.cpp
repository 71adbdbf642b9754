/*
 * Switches its items back on and restarts the count whenever the group is enabled, then reports
 * the win when the count reaches the list size.
 */
#include "missions/collectable_handler.hpp"

#include "missions/objective_support.hpp"
#include "platform/game_object.hpp"

namespace pc {

void CollectableHandler::on_enable() {
    TotalCheckpointCollected = 0;
    for (const Ref<GameObject>& item : Checkpoints)
        if (item) item->set_active(true);
}

void CollectableHandler::CheckpointCollected() {
    ++TotalCheckpointCollected;
    if (TotalCheckpointCollected >= static_cast<int>(Checkpoints.size())) objective::report_won();
}

}  // namespace pc
