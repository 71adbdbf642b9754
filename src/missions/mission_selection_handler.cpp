/*
 * Turns a Player-tagged object entering the zone into a mission offer. The entry sets a latch,
 * stops the bike and fades the screen, and after a real-time delay the mission manager is asked
 * for the offer. An accepted offer leaves the latch set; a refused one restarts the bike and
 * schedules the latch's release, as enabling the zone does.
 */
#include "missions/mission_selection_handler.hpp"

#include "gameplay/gameplay_manager.hpp"
#include "gameplay/vehicle_gameplay_handler.hpp"
#include "missions/mission_manager.hpp"
#include "platform/collider.hpp"
#include "platform/delayed_invoke.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace pc {

MissionSelectionHandler::MissionSelectionHandler() {
    bind_method(kEnableAfterSceonds, [this] { EnableAfterSceonds(); });
}

void MissionSelectionHandler::awake() { Instance = this; }

// The latch survives being switched off, so a zone that returns after an offer ignores entries
// until this delayed call clears it.
void MissionSelectionHandler::on_enable() { invoke(kEnableAfterSceonds, kRearmDelay); }

void MissionSelectionHandler::EnableAfterSceonds() { IsMissionPopupEnabled = false; }

void MissionSelectionHandler::on_trigger_enter(Collider& other) {
    if (!other.game_object().compare_tag("Player")) return;
    if (IsMissionPopupEnabled) return;
    // Set before the delay starts, so a second collider entering meanwhile cannot queue another
    // offer.
    IsMissionPopupEnabled = true;
    if (VehicleGameplayHandler* bike = VehicleGameplayHandler::Instance.get()) bike->StopBike();
    if (GameplayManager* gm = GameplayManager::Instance.get(); gm && gm->FadeInScreen)
        gm->FadeInScreen->set_active(true);
    DelayedInvoke::after_real_seconds(*this, kOfferDelay, [self = Ref<MissionSelectionHandler>(this)] {
        if (self) self->EnableMission();
    });
}

void MissionSelectionHandler::EnableMission() {
    MissionManager* missions = MissionManager::Instance.get();
    const bool offered = missions && missions->PlayerEnterInMissionSelection(LevelNumber);
    // An offer switches every zone off. A refused one while this zone is still armed in the
    // city would leave the bike stopped and the zone latched: give both back.
    if (offered || !game_object().active_in_hierarchy()) return;
    log_info("MissionSelectionHandler: no offer for mission {}; the bike rides on", LevelNumber);
    if (VehicleGameplayHandler* bike = VehicleGameplayHandler::Instance.get()) bike->StartBike();
    invoke(kEnableAfterSceonds, kRearmDelay);
}

}  // namespace pc
