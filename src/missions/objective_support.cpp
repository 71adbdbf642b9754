/*
 * Gives objectives a shared test for the bike and shared ways to report an outcome or play its
 * sound. The managers are looked up on each call. Without a gameplay manager the outcome is
 * dropped with a warning; without a sound manager the call does nothing.
 */
#include "missions/objective_support.hpp"

#include "core/sound_manager.hpp"
#include "gameplay/gameplay_manager.hpp"
#include "platform/collider.hpp"
#include "platform/log.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

namespace pc::objective {

bool is_bike(const Collider& other) {
    // Searching upwards lets a collider on a child part count as the bike.
    return other.game_object().get_component_in_parent<MotorbikeController>() != nullptr;
}

void report_won() {
    if (GameplayManager* gm = GameplayManager::Instance.get())
        gm->GameCompletedDelay(kOutcomeDelay);
    else
        log_warning("objective won with no gameplay manager to report to");
}

void report_lost() {
    if (GameplayManager* gm = GameplayManager::Instance.get())
        gm->GameFailedDelay(kOutcomeDelay);
    else
        log_warning("objective lost with no gameplay manager to report to");
}

void play_increase_cash() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayIncreaseCashSoundEffect();
}

void play_purchased_failed() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayPurchasedFailedSoundEffect();
}

}  // namespace pc::objective
