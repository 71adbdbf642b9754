/*
 * Shows one bike of the garage at a time and unlocks bikes by cash, by rewarded videos or all at
 * once. Browsing moves SelectedVehicleIndex and stores it in the profile; the unlock paths write a
 * per-bike mark to the preferences. Both then call UpdateVehicleInfo, which reads the mark back
 * and redraws the panel. A video's reward returns through RewardDispatch, so the receiver has to
 * be registered in awake before a video is asked for.
 */
#include "menu/vehicle_lock_hander.hpp"

#include "ads/plexa_ads_manager.hpp"
#include "ads/reward_dispatch.hpp"
#include "core/saturating_add.hpp"
#include "core/sound_manager.hpp"
#include "core/user_profile_manager.hpp"
#include "menu/mainmenu_manager.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/ui/text.hpp"

namespace pc {

namespace {
void show(const Ref<GameObject>& g, bool on) {
    if (g) g->set_active(on);
}
void write(const Ref<Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}
}  // namespace

// Ties the name to the method so that BuyVehicle can schedule and cancel the hiding by that name.
VehicleLockHander::VehicleLockHander() {
    bind_method(kHideNotEnoughCash, [this] { HideNotEnoughCash(); });
}

// Index 3 gives "Vehicle3". These keys hold what the player owns, so changing the format or the
// order of AllVehicles would detach saved unlocks from their bikes.
std::string VehicleLockHander::VehicleKey(int index) { return "Vehicle" + std::to_string(index); }
std::string VehicleLockHander::VideoCountKey(int index) {
    return "VehicleUnlockOnWatchAd" + std::to_string(index);
}

void VehicleLockHander::awake() {
    Instance = this;
    RewardDispatch::set_receiver(kRewardUnlockBike, *this, [this] { AdWatchedToUnlockBike(); });
}

// Passes itself along with the key, matching the registration in awake; the stored callback
// captures this and must not outlive the component.
void VehicleLockHander::on_destroy() { RewardDispatch::clear_receiver(kRewardUnlockBike, *this); }

void VehicleLockHander::start() {
    if (AllVehicles.empty()) {
        log_error("VehicleLockHander: the garage has no bikes");
        return;
    }
    auto* profile = UserProfileManager::Instance.get();
    int stored = profile ? profile->VehicleSelected() : 0;
    // The list may have become shorter than when the index was saved, and the index is used below
    // without further checks.
    if (stored < 0 || stored >= count()) {
        log_warning("VehicleLockHander: stored bike {} is not in the list of {}; showing bike 0", stored,
                    count());
        stored = 0;
    }
    SelectedVehicleIndex = stored;
    UpdateVehicleInfo();
}

// Hides the whole list first so that no earlier bike stays visible. The caller must make sure that
// the list is not empty.
void VehicleLockHander::EnableSelectedVehicle() {
    for (auto& v : AllVehicles) show(v.VehicleObject, false);
    show(AllVehicles[SelectedVehicleIndex].VehicleObject, true);
}

void VehicleLockHander::UpdateVehicleInfo() {
    if (AllVehicles.empty()) return;
    EnableSelectedVehicle();
    Vehicle& v = AllVehicles[SelectedVehicleIndex];
    Prefs& prefs = engine().prefs();
    // The stored mark can only unlock: a bike set up as unlocked stays so without one, and a
    // missing mark leaves LockStatus as it was.
    if (prefs.get_int(VehicleKey(SelectedVehicleIndex), 0) == 1) v.LockStatus = false;
    if (v.LockStatus) {
        show(PlayButton, false);
        show(UnlockPanel, true);
        // A bike without video unlocking shows no video controls rather than the last bike's.
        show(WatchAdsToUnlock, v.IsUnlockOnAdsAvailable);
        show(WatchAdsToUnlockTextContainer, v.IsUnlockOnAdsAvailable);
        if (v.IsUnlockOnAdsAvailable) {
            write(WatchAdsToUnlockText, "Watch " + std::to_string(v.TotalAdsToUnlock) + " Videos To Unlock");
            write(TotalWatchAds, std::to_string(prefs.get_int(VideoCountKey(SelectedVehicleIndex), 0)) + "/" +
                                     std::to_string(v.TotalAdsToUnlock));
        }
        write(VehiclePriceText, std::to_string(v.VehiclePrice));
    } else {
        write(VehiclePriceText, "");
        show(PlayButton, true);
        show(UnlockPanel, false);
        show(WatchAdsToUnlock, false);
        show(WatchAdsToUnlockTextContainer, false);
    }
    write(CurrentBikeNumberText, std::to_string(SelectedVehicleIndex + 1) + "/" + std::to_string(count()));
}

void VehicleLockHander::step(int by) {
    if (auto* s = SoundManager::Instance.get()) s->PlayClickSoundEffect();
    if (AllVehicles.empty()) return;
    // Adding count() keeps the left side of % from going negative: with 5 bikes, stepping back
    // from 0 gives (0 - 1 + 5) % 5 = 4.
    SelectedVehicleIndex = (SelectedVehicleIndex + by + count()) % count();
    if (auto* profile = UserProfileManager::Instance.get()) profile->VehicleSelected(SelectedVehicleIndex);
    UpdateVehicleInfo();
}

void VehicleLockHander::NextVehicle() { step(1); }
void VehicleLockHander::PreviousVehicle() { step(-1); }

void VehicleLockHander::BuyVehicle() {
    auto* profile = UserProfileManager::Instance.get();
    if (AllVehicles.empty() || !profile) return;
    const Vehicle& v = AllVehicles[SelectedVehicleIndex];
    if (profile->Cash() < v.VehiclePrice) {
        show(NotEnoughCashText, true);
        if (auto* s = SoundManager::Instance.get()) s->PlayPurchasedFailedSoundEffect();
        // Drops a pending hide first, so a repeated failed purchase keeps the notice up for its
        // full time.
        cancel_invoke(kHideNotEnoughCash);
        invoke(kHideNotEnoughCash, NotEnoughCashSeconds);
        return;
    }
    {
        // Payment, selection and ownership belong together, so they share one batch, which closes
        // before the panel is redrawn.
        PrefsBatch purchase(engine().prefs());
        profile->Cash(saturating_add(profile->Cash(), -v.VehiclePrice));
        profile->VehicleSelected(SelectedVehicleIndex);
        engine().prefs().set_int(VehicleKey(SelectedVehicleIndex), 1);
    }
    UpdateVehicleInfo();
    if (auto* menu = MainmenuManager::Instance.get()) menu->DisplayCash();
    if (auto* s = SoundManager::Instance.get()) s->PlayPurchasedSuccessfulSoundEffect();
}

void VehicleLockHander::HideNotEnoughCash() { show(NotEnoughCashText, false); }

void VehicleLockHander::WatchAdToUnlockBike() {
    auto* video = PlexaAdsManager::Instance.get();
    if (!video) {
        log_warning("VehicleLockHander: no rewarded video manager");
        return;
    }
    // The reward index must be set before the video is shown; it is the same key under which awake
    // registered AdWatchedToUnlockBike.
    video->rewardIndex = kRewardUnlockBike;
    video->ShowRewardedVideo2();
}

// Counts the video for the bike on show. With 3 videos needed and 2 stored, the count becomes 3,
// equals the total and sets the ownership mark.
void VehicleLockHander::AdWatchedToUnlockBike() {
    if (AllVehicles.empty()) return;
    Prefs& prefs = engine().prefs();
    const std::string key = VideoCountKey(SelectedVehicleIndex);
    {
        // A count stored without its unlock would pass the total and never unlock the bike.
        PrefsBatch reward(prefs);
        prefs.set_int(key, saturating_add(prefs.get_int(key, 0), 1));
        if (prefs.get_int(key, 0) == AllVehicles[SelectedVehicleIndex].TotalAdsToUnlock)
            prefs.set_int(VehicleKey(SelectedVehicleIndex), 1);
    }
    UpdateVehicleInfo();
}

void VehicleLockHander::UnlockAllBikes() {
    {
        PrefsBatch unlock(engine().prefs());
        for (int i = 0; i < count(); ++i) engine().prefs().set_int(VehicleKey(i), 1);
    }
    // Refreshes only the bike on show; the others pick up their new marks when browsing reaches
    // them.
    UpdateVehicleInfo();
}

void VehicleLockHander::ShowCarAnalytics(int) {}
void VehicleLockHander::CarUnlockAnalytics(int) {}
void VehicleLockHander::CarUnlockFailedAnalytics(int) {}

}  // namespace pc
