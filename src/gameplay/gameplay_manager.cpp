/*
 * Runs the gameplay scene: burns fuel, pauses and resumes, turns mission outcomes into counters,
 * popups and panels, and leaves for other scenes. Each frame reads the pause key first and then
 * burns fuel unless fuel_blocked forbids it. A mission ends through GameCompletedDelay or
 * GameFailedDelay, which latch outcome_reported_ and schedule the matching panel. Continue later
 * schedules ResetMissionValues, which releases the latch for the next mission. The sound, advert,
 * profile, mission and bike managers are reached through their Instance, and their steps are
 * skipped when they are absent.
 */
#include "gameplay/gameplay_manager.hpp"

#include "core/scene_names.hpp"

#include "ads/google_admob_manager_script.hpp"
#include "ads/plexa_ads_manager.hpp"
#include "ads/reward_dispatch.hpp"
#include "core/percentage_label.hpp"
#include "core/saturating_add.hpp"
#include "core/sound_manager.hpp"
#include "core/user_profile_manager.hpp"
#include "gameplay/vehicle_gameplay_handler.hpp"
#include "missions/mission_2d_arrow_direction.hpp"
#include "missions/mission_manager.hpp"
#include "missions/mission_selection_handler.hpp"
#include "platform/app_services.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/navigation/navigation_overlay.hpp"
#include "platform/prefs.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/vehicles/follow_camera.hpp"

#include <string>

namespace pc {
namespace {

void show(const Ref<GameObject>& o, bool on) {
    if (o) o->set_active(on);
}
bool active(const Ref<GameObject>& o) { return o && o->active_self(); }
bool shown_in_hierarchy(const Ref<GameObject>& o) { return o && o->active_in_hierarchy(); }

template <class F>
void sound(F&& play) {
    if (SoundManager* s = SoundManager::Instance.get()) play(*s);
}
template <class F>
void ads(F&& call) {
    if (GoogleAdmobManagerScript* a = GoogleAdmobManagerScript::Instance.get()) call(*a);
}

// The gauge keeps its fill within 0..1 and the label is read from the kept value.
void show_gauge(const Ref<Image>& bar, const Ref<Text>& label, float fill) {
    // Without a bar the label stays as it was too, since its text is read back from the bar.
    if (!bar) return;
    bar->set_fill_amount(fill);
    if (label) label->text = percentage_label(bar->fill_amount());
}

}  // namespace

// The delayed steps are started by name through invoke, so each name has to be bound here before
// the first call that schedules it.
GameplayManager::GameplayManager() {
    bind_method(kStopTime, [this] { StopTime(); });
    bind_method(kGameCompleted, [this] { GameCompleted(); });
    bind_method(kGameFailed, [this] { GameFailed(); });
    bind_method(kResetMissionValues, [this] { ResetMissionValues(); });
}

void GameplayManager::awake() {
    Instance = this;
    // Ties the double fuel reward to this object. The callback captures this, so on_destroy has to
    // clear it before the object is gone.
    RewardDispatch::set_receiver(kRewardDoubleFuel, *this, [this] { GiveDoubleFuel(); });
}

void GameplayManager::on_destroy() { RewardDispatch::clear_receiver(kRewardDoubleFuel, *this); }

void GameplayManager::start() {
    // A pause sets the time scale to 0 and leave_scene does not put it back, so a scene entered
    // from the pause panel needs this to run at normal speed.
    engine().time().set_time_scale(1);
    DisplayCash();
    show(Envirnment, true);
    if (auto* nav = engine().find_object_of_type<NavigationOverlay>())
        show(nav->canvas, true);
    else
        log_warning("GameplayManager: no navigation overlay in the scene");
    ads([](GoogleAdmobManagerScript& a) {
        a.ShowInterstitialAd();
        a.ShowBanner();
    });
}

void GameplayManager::update() {
    // The key toggles: the panel's own state decides between pausing and resuming, so no separate
    // pause flag has to be kept in step.
    if (engine().input().get_key_down("escape")) PauseResumeGame(!active(GamePausedPanel));
    if (!fuel_blocked()) burn_fuel(engine().time().delta_time());
}

// Fuel burns in free riding only: a running mission, an open panel or an outcome popup holds both
// the normal and the double supply. A missing manager or panel counts as not blocking.
bool GameplayManager::fuel_blocked() const {
    const MissionManager* missions = MissionManager::Instance.get();
    const MissionSelectionHandler* zone = MissionSelectionHandler::Instance.get();
    return (missions && missions->IsInMission) || active(GamePausedPanel) || active(FuelPanel) ||
           active(MissionInfoPanel) || (zone && zone->IsMissionPopupEnabled) ||
           shown_in_hierarchy(MissionFailedPanel) || shown_in_hierarchy(MissionCompletePanel) ||
           shown_in_hierarchy(MissionCompletePopup) || shown_in_hierarchy(MissionFailedPopup);
}

void GameplayManager::burn_fuel(float dt) {
    // Double fuel is used up first, and the early return leaves FuelTime untouched until it is
    // gone. The frame that empties it takes nothing from the normal tank.
    if (DoubleFuelActive) {
        DoubleFuelTime -= dt;
        show_gauge(DoubleFuelImageFillBar, DoubleFuelRemainingTextPercentage, DoubleFuelTime / kFuelCapacity);
        if (DoubleFuelTime <= 0) {
            DoubleFuelActive = false;
            show(WatchVideoImage, true);
            show(PercentageGroup, false);
            show(doublePanel, false);
            show(DoubleRewardButton, true);
        }
        return;
    }
    FuelTime -= dt;
    show_gauge(FuelImageFillBar, FuelRemainingTextPercentage, FuelTime / kFuelCapacity);
    if (FuelTime <= 0) out_of_fuel();
}

void GameplayManager::out_of_fuel() {
    // The tank is refilled at once, before the player answers, so burning resumes from full after
    // FuelRefilledContinue. Until then the open FuelPanel makes fuel_blocked hold the new supply.
    FuelTime = kFuelCapacity;
    show(GameControls, false);
    stop_bike();
    show(FuelPanel, true);
}

void GameplayManager::FuelRefilledContinue() {
    sound([](SoundManager& s) { s.PlayClickSoundEffect(); });
    start_bike();
    show(GameControls, true);
    show(FuelPanel, false);
    ads([](GoogleAdmobManagerScript& a) { a.ShowInterstitialAd(); });
}

void GameplayManager::WatchDOubleFuelAd() {
    PlexaAdsManager* videos = PlexaAdsManager::Instance.get();
    if (!videos) {
        log_warning("GameplayManager: no rewarded video manager; double fuel is not offered");
        return;
    }
    // Set before the video is shown, with the same index under which awake registered
    // GiveDoubleFuel.
    videos->rewardIndex = kRewardDoubleFuel;
    videos->ShowRewardedVideo2();
}

// Fills both supplies to capacity instead of adding to them, so a second reward during double fuel
// restarts the supply and does not stack.
void GameplayManager::GiveDoubleFuel() {
    FuelTime = kFuelCapacity;
    DoubleFuelTime = kFuelCapacity;
    if (FuelImageFillBar) FuelImageFillBar->set_fill_amount(1);
    if (DoubleFuelImageFillBar) DoubleFuelImageFillBar->set_fill_amount(DoubleFuelTime / kFuelCapacity);
    // Both labels follow the normal gauge, which has just been filled.
    const std::string full = percentage_label(FuelImageFillBar ? FuelImageFillBar->fill_amount() : 1.0f);
    if (FuelRemainingTextPercentage) FuelRemainingTextPercentage->text = full;
    if (DoubleFuelRemainingTextPercentage) DoubleFuelRemainingTextPercentage->text = full;
    show(WatchVideoImage, false);
    show(PercentageGroup, true);
    show(DoubleRewardButton, false);
    show(doublePanel, true);
    DoubleFuelActive = true;
}

void GameplayManager::PauseResumeGame(bool PauseStatus) {
    if (PauseStatus) {
        show(GameControls, false);
        stop_bike();
        sound([](SoundManager& s) { s.PlayClickSoundEffect(); });
        show(GamePausedPanel, true);
        // Clears the throttle, steering and shift values held by the camera, so that input from
        // before the pause is not left standing on resume.
        ResetBikeValues();
        // Time stops after a delay, not here; StopTime looks at the panel again when it runs.
        invoke(kStopTime, kStopTimeDelay);
        ads([](GoogleAdmobManagerScript& a) { a.HideBanner(); });
        return;
    }
    show(GameControls, true);
    start_bike();
    sound([](SoundManager& s) { s.PlayClickSoundEffect(); });
    show(GamePausedPanel, false);
    engine().time().set_time_scale(1);
    ads([](GoogleAdmobManagerScript& a) {
        a.ShowInterstitialAd();
        a.ShowBanner();
    });
}

void GameplayManager::StopTime() {
    // A resume within the delay keeps time running.
    if (active(GamePausedPanel)) engine().time().set_time_scale(0);
}

bool GameplayManager::accept_outcome(std::string_view outcome) {
    // The first outcome wins. A later report of either kind is logged and dropped until
    // ResetMissionValues clears the flag, so one mission cannot count as both won and lost or be
    // counted twice.
    if (outcome_reported_) {
        log_warning("GameplayManager: mission {} reported after the mission had ended; ignored", outcome);
        return false;
    }
    outcome_reported_ = true;
    return true;
}

// The win is counted and the bike stopped at once, while the cash and the result panel wait
// DelayTime for GameCompleted. IsInMission goes false here, but the popup and then the panel still
// hold the fuel.
void GameplayManager::GameCompletedDelay(float DelayTime) {
    if (!accept_outcome("won")) return;
    if (MissionManager* m = MissionManager::Instance.get()) m->IsInMission = false;
    if (UserProfileManager* p = UserProfileManager::Instance.get())
        p->TotalMissionWon(saturating_add(p->TotalMissionWon(), 1));
    sound([](SoundManager& s) { s.PlayMissionCompleteSoundEffect(); });
    stop_bike();
    show(MissionCompletePopup, true);
    show(GameControls, false);
    invoke(kGameCompleted, DelayTime);
}

void GameplayManager::GameCompleted() {
    if (MissionManager* m = MissionManager::Instance.get()) {
        // The inner block ends the batch right after GiveCash, before DisplayCash reads the
        // balance for the labels.
        PrefsBatch win(engine().prefs());
        m->GiveCash();
    }
    DisplayCash();
    // The popup gives way to its panel: never both on screen at once.
    show(MissionCompletePopup, false);
    show(MissionCompletePanel, true);
    ads([](GoogleAdmobManagerScript& a) { a.HideBanner(); });
}

// Mirrors GameCompletedDelay with the failure counter, sound and popup; GameFailed then opens its
// panel without giving cash. At the largest int the counter stays there instead of wrapping to a
// negative number.
void GameplayManager::GameFailedDelay(float DelayTime) {
    if (!accept_outcome("lost")) return;
    if (MissionManager* m = MissionManager::Instance.get()) m->IsInMission = false;
    if (UserProfileManager* p = UserProfileManager::Instance.get())
        p->TotalMissionFailed(saturating_add(p->TotalMissionFailed(), 1));
    sound([](SoundManager& s) { s.PlayMissionFailedSoundEffect(); });
    stop_bike();
    show(MissionFailedPopup, true);
    show(GameControls, false);
    invoke(kGameFailed, DelayTime);
}

void GameplayManager::GameFailed() {
    show(MissionFailedPopup, false);
    show(MissionFailedPanel, true);
    ads([](GoogleAdmobManagerScript& a) { a.HideBanner(); });
}

// Serves both outcomes: the fade starts now and the reset follows after kResetMissionDelay, which
// is why ResetMissionValues hides both result panels.
void GameplayManager::Continue() {
    show(FadeInScreen, true);
    sound([](SoundManager& s) { s.PlayPurchasedSuccessfulSoundEffect(); });
    invoke(kResetMissionValues, kResetMissionDelay);
}

void GameplayManager::ResetMissionValues() {
    ResetBikeValues();
    if (Mission2DArrowDirection* arrow = Mission2DArrowDirection::Instance.get()) arrow->target.reset();
    start_bike();
    show(MissionFailedPanel, false);
    show(MissionCompletePanel, false);
    show(GameControls, true);
    if (MissionManager* m = MissionManager::Instance.get()) m->MissionOver();
    // Released after MissionOver has returned, so an outcome reported during that call is still
    // ignored. Without this line, the next mission's result would be dropped.
    outcome_reported_ = false;
    ads([](GoogleAdmobManagerScript& a) { a.ShowInterstitialAd(); });
}

void GameplayManager::RestartGame() { leave_scene(scene_names::kGameplay); }

void GameplayManager::GoToMainMenu() {
    // The menu and the garage load the same scene; this stored value is what tells the two
    // requests apart, so it is written before the load.
    engine().prefs().set_int("OpenGarage", 0);
    leave_scene(scene_names::kMainMenu);
}

void GameplayManager::GoToGarage() {
    engine().prefs().set_int("OpenGarage", 1);
    leave_scene(scene_names::kMainMenu);
}

void GameplayManager::leave_scene(std::string_view scene) {
    sound([](SoundManager& s) { s.PlayClickSoundEffect(); });
    show(LoadingScreen, true);
    engine().scenes().load(scene);
}

void GameplayManager::RateUs() {
    sound([](SoundManager& s) { s.PlayClickSoundEffect(); });
    // The click is recorded before the address is checked, so it counts even when nothing is
    // opened.
    if (UserProfileManager* profile = UserProfileManager::Instance.get()) profile->RateUsClicked(1);
    if (!StoreAddress.starts_with("https://") && !StoreAddress.starts_with("http://")) {
        log_error("GameplayManager: store address \"{}\" is not an http(s) address; nothing opened",
                  StoreAddress);
        return;
    }
    // Trailing slashes are removed before the path is appended, so a configured address gives the
    // same link with or without them.
    std::string url = StoreAddress;
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += std::string(kStoreDetailsPath) + "?id=" + std::string(kApplicationId);
    if (auto* app = engine().service<AppServices>()) app->open_url(url);
}

void GameplayManager::DisplayCash() {
    for (const Ref<Text>& label : CashText) {
        if (!label) continue;
        const UserProfileManager* profile = UserProfileManager::Instance.get();
        // Without a profile manager the labels show 0; empty entries in the list are skipped.
        label->text = std::to_string(profile ? profile->Cash() : 0);
    }
}

void GameplayManager::ResetBikeValues() {
    FollowCamera* camera = bikeCamera.get();
    if (!camera) return;
    camera->set_forward_throttle(0.0f);
    camera->set_reverse_throttle(0.0f);
    camera->set_steering(0.0f);
    camera->set_shift(false);
}

void GameplayManager::stop_bike() {
    if (VehicleGameplayHandler* bike = VehicleGameplayHandler::Instance.get()) bike->StopBike();
}

void GameplayManager::start_bike() {
    if (VehicleGameplayHandler* bike = VehicleGameplayHandler::Instance.get()) bike->StartBike();
}

}  // namespace pc
