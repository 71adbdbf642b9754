/*
 * Reports a pickup to its group once per activation, then hides itself until it is switched on
 * again.
 */
#include "missions/collectable_item.hpp"

#include "missions/collectable_handler.hpp"
#include "missions/objective_support.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"

namespace pc {

void CollectableItem::on_enable() { IsCollected = false; }

void CollectableItem::on_trigger_enter(Collider& other) {
    if (IsCollected || !objective::is_bike(other)) return;
    // Blocks a second count if several of the bike's colliders enter before the item is hidden.
    IsCollected = true;
    objective::play_increase_cash();
    if (CollectableHandler* group = collectableHandler.get())
        group->CheckpointCollected();
    else
        log_warning("CollectableItem: '{}' belongs to no group", game_object().name());
    game_object().set_active(false);
}

}  // namespace pc
