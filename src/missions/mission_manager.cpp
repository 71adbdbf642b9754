/*
 * Runs a mission as a chain of steps that share MissionSelected, the index behind selected(). An
 * offer sets the checkMission latch, hides the container and switches the scene to its preview;
 * accepting or declining then queues the remaining steps by name with invoke. StartNow swaps the
 * preview for the mission itself and sets IsInMission, which lets update count down. A countdown
 * that reaches zero reports the failure to the gameplay manager, while GiveCash and MissionOver
 * are called from outside to pay and to restore the scene.
 */
#include "missions/mission_manager.hpp"

#include "core/saturating_add.hpp"

#include "core/sound_manager.hpp"
#include "core/user_profile_manager.hpp"
#include "gameplay/gameplay_manager.hpp"
#include "gameplay/vehicle_gameplay_handler.hpp"
#include "missions/mission_2d_arrow_direction.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/ui/text.hpp"

#include <fmt/format.h>

#include <cmath>

namespace pc {
namespace {

// Calls play only when a sound manager exists, so the mission flow carries on without one.
template <class F>
void sound(F&& play) {
    if (SoundManager* s = SoundManager::Instance.get()) play(*s);
}

void start_bike() {
    if (VehicleGameplayHandler* bike = VehicleGameplayHandler::Instance.get()) bike->StartBike();
}

}  // namespace

// invoke takes a method's name, so each step that is started after a delay is bound to its name
// here.
MissionManager::MissionManager() {
    bind_method(kPlaySoundEffectCameraMove, [this] { PlaySoundEffectCameraMove(); });
    bind_method(kStartNow, [this] { StartNow(); });
    bind_method(kEnableMissions, [this] { EnableMissions(); });
    bind_method(kEnableCheckMission, [this] { EnableCheckMission(); });
}

void MissionManager::awake() { Instance = this; }

void MissionManager::start() {
    // Replaces whatever reference gameManager held before.
    gameManager = GameplayManager::Instance;
    show_container(true);
}

// The latch is tested first, so a second zone cannot change MissionSelected under an open offer.
// With three missions, indexes 0 to 2 are accepted and 3 is logged and refused.
bool MissionManager::PlayerEnterInMissionSelection(int missionIndex) {
    if (checkMission) return false;
    if (missionIndex < 0 || missionIndex >= static_cast<int>(Missions.size())) {
        log_warning("MissionManager: zone asks for mission {} but only {} are authored; ignored",
                    missionIndex, Missions.size());
        return false;
    }
    checkMission = true;
    show_container(false);
    // Must precede EnableMission, which finds its mission through this index.
    MissionSelected = missionIndex;
    invoke(kPlaySoundEffectCameraMove, kCameraMoveSoundDelay);
    EnableMission();
    return true;
}

void MissionManager::PlaySoundEffectCameraMove() {
    sound([](SoundManager& s) { s.PlayCameraMoveSoundEffect(); });
}

// Sets up the preview. The lists are applied in order, so an object named in several of them ends
// in the state given by the last; DisableObjectsInMissions therefore wins here.
void MissionManager::EnableMission() {
    MissionInfo* m = selected();
    if (!m) return;
    set_timeline(true);
    for (const ResetObject& r : m->ObjectsToReset) {
        if (!r.Object || !r.ResetTransform) {
            log_warning("MissionManager: mission {} has an empty entry in ObjectsToReset", MissionSelected);
            continue;
        }
        // Only the position is copied; the object keeps its rotation.
        r.Object->transform().set_position(r.ResetTransform->transform().position());
    }
    switch_all(m->EnableMissionObjects, true, "EnableMissionObjects");
    switch_all(m->EnableMissionObjectsBeforeMissionStart, true, "EnableMissionObjectsBeforeMissionStart");
    switch_all(m->DisableMissionObjectsBeforeMissionStart, false, "DisableMissionObjectsBeforeMissionStart");
    switch_all(m->DisableObjectsInMissions, false, "DisableObjectsInMissions");
    // Filled now but not counted down until StartNow sets IsInMission.
    if (m->IsTimeLimited) MissionTimeLeft = m->MissionTime;
    if (MissionTitleText) MissionTitleText->text = m->MissionTitle;
    if (MissionDescriptionText) MissionDescriptionText->text = m->MissionDescription;
    if (WinAmountText) WinAmountText->text = std::to_string(m->WinAmount);
}

// Closes the offer and resets the bike at once, but leaves the start to StartNow 0.5 seconds
// later. The latch stays set for 4 seconds, well past that start.
void MissionManager::AcceptMission() {
    set_timeline(false);
    if (GameplayManager* gm = gameManager.get(); gm && gm->FadeInScreen) gm->FadeInScreen->set_active(true);
    sound([](SoundManager& s) { s.PlayStartSoundEffect(); });
    if (MissionInfoPanel) MissionInfoPanel->set_active(false);
    if (GameplayManager* gm = gameManager.get()) gm->ResetBikeValues();
    invoke(kStartNow, kStartDelay);
    invoke(kEnableCheckMission, kCheckMissionDelay);
}

void MissionManager::StartNow() {
    // The container may have been shown again since the offer by an EnableMissions still queued
    // from an earlier decline.
    show_container(false);
    start_bike();
    MissionInfo* m = selected();
    if (!m) return;
    // Undoes the two preview lists before switching on the mission's own objects, so an object
    // that is in both the preview and the start list ends up on.
    switch_all(m->EnableMissionObjectsBeforeMissionStart, false, "EnableMissionObjectsBeforeMissionStart");
    switch_all(m->DisableMissionObjectsBeforeMissionStart, true, "DisableMissionObjectsBeforeMissionStart");
    switch_all(m->EnableObjectsOnMissionStart, true, "EnableObjectsOnMissionStart");
    if (MissionShortDiscription) MissionShortDiscription->text = m->MissionShortDiscription;
    if (UserProfileManager* profile = UserProfileManager::Instance.get())
        profile->TotalMissionPlayed(saturating_add(profile->TotalMissionPlayed(), 1));
    if (m->FollowTarget)
        if (Mission2DArrowDirection* arrow = Mission2DArrowDirection::Instance.get())
            arrow->target = m->FollowTarget;
    // Set last, once the scene is ready; without a valid mission the early return leaves it unset
    // and no countdown runs.
    IsInMission = true;
}

// Restores the scene through DisableMission and shows the zones again after
// EnableMissionAfterTime, 8 seconds by default, while the latch opens after 4.
void MissionManager::DeclineMission() {
    set_timeline(false);
    sound([](SoundManager& s) { s.PlayClickSoundEffect(); });
    start_bike();
    DisableMission();
    if (MissionInfoPanel) MissionInfoPanel->set_active(false);
    if (GameplayManager* gm = gameManager.get()) gm->ResetBikeValues();
    invoke(kEnableMissions, EnableMissionAfterTime);
    invoke(kEnableCheckMission, kCheckMissionDelay);
}

// Restores by applying the opposite state to each list, not by recalling earlier states: an object
// in a disable list ends up active even if it was inactive before the offer. Objects moved by
// ObjectsToReset stay where they are.
void MissionManager::DisableMission() {
    MissionInfo* m = selected();
    if (!m) return;
    switch_all(m->EnableMissionObjects, false, "EnableMissionObjects");
    switch_all(m->EnableMissionObjectsBeforeMissionStart, false, "EnableMissionObjectsBeforeMissionStart");
    switch_all(m->DisableMissionObjectsBeforeMissionStart, true, "DisableMissionObjectsBeforeMissionStart");
    switch_all(m->DisableObjectsInMissions, true, "DisableObjectsInMissions");
    switch_all(m->EnableObjectsOnMissionStart, false, "EnableObjectsOnMissionStart");
}

void MissionManager::EnableMissions() { show_container(true); }

void MissionManager::EnableCheckMission() { checkMission = false; }

void MissionManager::update() {
    const MissionInfo* m = selected();
    if (!IsInMission || !m || !m->IsTimeLimited || MissionTimeLeft <= 0) return;
    // An open pause panel holds the countdown, whatever the engine's clock does.
    if (GameplayManager* gm = gameManager.get();
        gm && gm->GamePausedPanel && gm->GamePausedPanel->active_self())
        return;
    MissionTimeLeft -= engine().time().delta_time();
    // Clamping keeps the text from going negative and makes the comparison with zero below exact:
    // 0.01 left minus a 0.016 second frame becomes 0, not -0.006.
    if (MissionTimeLeft <= 0) MissionTimeLeft = 0;
    if (TimmerText) TimmerText->text = timer_text(MissionTimeLeft);
    if (MissionTimeLeft == 0) {
        // Cleared before the report so that the failure is sent once.
        IsInMission = false;
        if (GameplayManager* gm = gameManager.get()) gm->GameFailedDelay(kOutcomeDelay);
    }
}

// Both parts round down: 125.9 gives "02:05", and the last fraction of a second already reads
// "00:00". Two digits is a minimum width, so 6000 gives "100:00".
std::string MissionManager::timer_text(float seconds) {
    const int minutes = static_cast<int>(std::floor(seconds / 60.0f));
    const int rest = static_cast<int>(std::floor(std::fmod(seconds, 60.0f)));
    return fmt::format("{:02}:{:02}", minutes, rest);
}

// Pays on every call and keeps no record of it, so it belongs once per win, while MissionSelected
// still names the mission won.
void MissionManager::GiveCash() {
    const MissionInfo* m = selected();
    if (!m) return;
    if (UserProfileManager* profile = UserProfileManager::Instance.get())
        profile->Cash(saturating_add(profile->Cash(), m->WinAmount));
    else
        log_warning("MissionManager: no profile to pay {} into", m->WinAmount);
    if (CashWonText) CashWonText->text = fmt::format("+{}", m->WinAmount);
}

void MissionManager::MissionOver() {
    DisableMission();
    show_container(true);
    IsInMission = false;
}

// Null for an index outside the list, including the default 0 when Missions is empty. The pointer
// goes into the vector, so it must not be kept across a change to Missions.
MissionManager::MissionInfo* MissionManager::selected() {
    if (MissionSelected < 0 || MissionSelected >= static_cast<int>(Missions.size())) return nullptr;
    return &Missions[static_cast<std::size_t>(MissionSelected)];
}

void MissionManager::set_timeline(bool on) {
    if (MissionInfo* m = selected(); m && m->MissionTimeline) m->MissionTimeline->set_enabled(on);
}

// An empty entry is logged under list_name and skipped, so the rest of the list is still switched.
void MissionManager::switch_all(const std::vector<Ref<GameObject>>& list, bool on,
                                std::string_view list_name) {
    for (const Ref<GameObject>& o : list) {
        if (o)
            o->set_active(on);
        else
            log_warning("MissionManager: mission {} has an empty entry in {}", MissionSelected, list_name);
    }
}

void MissionManager::show_container(bool on) {
    if (MissionsContainer) MissionsContainer->set_active(on);
}

}  // namespace pc
