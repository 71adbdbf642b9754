/*
 * Drives the main menu from button calls and the frame update. A panel change is set up in
 * EnablePanel, advanced by update and closed by finish_fade, which also starts the gameplay load
 * when PlayGame asked for it. Purchases pass through buy, which holds back the grant until the
 * store answers; cash from packs and from the video reward meets in add_cash, after which the
 * labels are redrawn. Managers are looked up at each use, and a missing one makes that action a
 * no-op or a log line.
 */
#include "menu/mainmenu_manager.hpp"

#include "ads/google_admob_manager_script.hpp"
#include "ads/plexa_ads_manager.hpp"
#include "ads/reward_dispatch.hpp"
#include "core/load_scene_handler.hpp"
#include "core/saturating_add.hpp"
#include "core/scene_names.hpp"
#include "core/sound_manager.hpp"
#include "core/user_profile_manager.hpp"
#include "menu/vehicle_lock_hander.hpp"
#include "platform/app_services.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/store.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/web_address.hpp"

#include <string>

namespace pc {

// The delayed calls in GiveRewardOnWatchAd name their target by string, so both names are bound
// here, before any invoke can run.
MainmenuManager::MainmenuManager() {
    bind_method(kRewardAddNow, [this] { RewardAddNow(); });
    bind_method(kChangeRewardValue, [this] { ChangeRewardValue(); });
}

// The receiver captures `this`, so on_destroy has to take it back before the object goes.
void MainmenuManager::awake() {
    Instance = this;
    RewardDispatch::set_receiver(kRewardMenuCash, *this, [this] { GiveRewardOnWatchAd(); });
}

void MainmenuManager::on_destroy() { RewardDispatch::clear_receiver(kRewardMenuCash, *this); }

void MainmenuManager::start() {
    engine().time().set_time_scale(1);
    if (Envirnment) Envirnment->set_active(true);
    DisplayCash();
    UpdateSoundSliders();
    // The flag is a one-time request to open on panel 1. It is cleared before the panel change, so
    // the next visit to the menu starts on the usual panel.
    if (engine().prefs().get_int("OpenGarage", 0) == 1) {
        engine().prefs().set_int("OpenGarage", 0);
        EnablePanel(1);
    }
    if (auto* ads = GoogleAdmobManagerScript::Instance.get()) ads->ShowBanner();
}

// The fade adds delta_time * PanelChangeSpeed to the alpha each frame: from 0, a speed of 1 takes
// one second and a speed of 4 a quarter of that.
void MainmenuManager::update() {
    if (ChangePanel) {
        if (CanvasGroup* current = CurrentPanelCanvasGroup.get()) {
            current->set_alpha(current->alpha() + engine().time().delta_time() * PanelChangeSpeed);
            if (current->alpha() == 1.0f) finish_fade();
        } else {
            ChangePanel = false;  // the panel went away under the fade
        }
    }
    if (engine().input().get_key_down("escape")) BackButtonPress();
}

// The old panel is hidden only now, because it has to stay visible behind the new one during the
// fade. Input was cut on both panels by EnablePanel and comes back here for the new one alone. The
// gameplay load waits for this point so that the loading panel is fully shown first.
void MainmenuManager::finish_fade() {
    if (LastPanelCanvasGroup) LastPanelCanvasGroup->game_object().set_active(false);
    ChangePanel = false;
    CurrentPanelCanvasGroup->interactable = true;
    CurrentPanelCanvasGroup->blocks_raycasts = true;
    if (PlayGameCheck) {
        if (auto* s = SoundManager::Instance.get()) s->PlayStartSoundEffect();
        LoadGamePlayScene();
    }
}

// Gives null for an index outside Panels, an empty slot or a panel without a CanvasGroup, so
// callers need a single check. With 5 panels, -1 and 5 both give null.
CanvasGroup* MainmenuManager::panel_group(int index) const {
    if (index < 0 || index >= static_cast<int>(Panels.size()) || !Panels[index]) return nullptr;
    return Panels[index]->get_component<CanvasGroup>();
}

// Sets up a fade from the panel at lastEnableIndex to `index`; update carries it out. Asking for
// the panel already chosen just clicks. Both groups are checked before any state changes, so a
// refused request leaves the current panel as it was.
void MainmenuManager::EnablePanel(int index) {
    click_sound();
    if (index == lastEnableIndex) return;
    CanvasGroup* last = panel_group(lastEnableIndex);
    CanvasGroup* current = panel_group(index);
    if (!current || !last) {
        log_error("MainmenuManager: panel {} or {} has no panel group; panel change ignored", lastEnableIndex,
                  index);
        return;
    }
    // A fade cut short would leave its old panel shown for good; it goes at once instead.
    if (ChangePanel && LastPanelCanvasGroup && LastPanelCanvasGroup.get() != current)
        LastPanelCanvasGroup->game_object().set_active(false);
    // With a fade from 0 to 1 running, a request for 2 has just hidden panel 0, and 1 becomes the
    // outgoing panel. A request for 0 instead finds it equal to `current`, so it is not hidden and
    // fades in again.
    LastPanelCanvasGroup = last;
    CurrentPanelCanvasGroup = current;
    // Neither panel takes input while they overlap, so a click cannot land on the one that is
    // leaving.
    for (CanvasGroup* g : {last, current}) {
        g->interactable = false;
        g->blocks_raycasts = false;
    }
    current->set_alpha(0);
    last->game_object().set_sibling_index(0);
    current->game_object().set_sibling_index(1);
    current->game_object().set_active(true);
    lastEnableIndex = index;
    ChangePanel = true;
}

// Panel 0 is home: from there, back leads to the last entry of Panels, and from elsewhere it leads
// home. The order of Panels therefore matters; with 5 entries, back on panel 0 opens panel 4.
void MainmenuManager::BackButtonPress() {
    if (Panels.empty()) return;
    if (Panels[0] && Panels[0]->active_self())
        EnablePanel(static_cast<int>(Panels.size()) - 1);
    else
        EnablePanel(0);
}

// Only marks the load as wanted; finish_fade acts on it when the loading panel's fade ends.
void MainmenuManager::PlayGame() {
    EnablePanel(LoadingScreenIndex);
    PlayGameCheck = true;
}

void MainmenuManager::LoadGamePlayScene() {
    if (auto* loader = LoadSceneHandler::Instance.get())
        loader->LoadSceneName(scene_names::kGameplay);
    else
        log_error("MainmenuManager: no scene loader in the menu scene; {} not loaded",
                  scene_names::kGameplay);
}

// Labels are not bound to the balance, so code that changes the cash has to call this afterwards.
// Without a profile they keep their old text.
void MainmenuManager::DisplayCash() {
    auto* profile = UserProfileManager::Instance.get();
    if (!profile) return;
    for (auto& label : CashText)
        if (label) label->text = std::to_string(profile->Cash());
}

void MainmenuManager::UpdateSoundSliders() {
    auto* sound = SoundManager::Instance.get();
    if (!sound) return;
    if (MusicSlider) MusicSlider->set_value(sound->MusicVolume());
    if (SFXSlider) SFXSlider->set_value(sound->SFXVolume());
}

void MainmenuManager::UpdateMusicVolume(float volume) {
    if (auto* sound = SoundManager::Instance.get()) sound->UpdateMusicVolume(volume);
}

void MainmenuManager::UpdateSFXVolume(float volume) {
    if (auto* sound = SoundManager::Instance.get()) sound->UpdateSFXVolume(volume);
}

void MainmenuManager::WatchAd() {
    click_sound();
    auto* video = PlexaAdsManager::Instance.get();
    if (!video) {
        log_warning("MainmenuManager: no rewarded video manager");
        return;
    }
    // Must be set before the video is shown: it is the same key under which awake registered
    // GiveRewardOnWatchAd.
    video->rewardIndex = kRewardMenuCash;
    video->ShowRewardedVideo2();
}

void MainmenuManager::GiveRewardOnWatchAd() {
    if (giveReward) return;
    invoke(kRewardAddNow, 0.1);
    giveReward = true;
    invoke(kChangeRewardValue, 0.3);
}

void MainmenuManager::RewardAddNow() {
    if (auto* s = SoundManager::Instance.get()) s->PlayIncreaseCashSoundEffect();
    add_cash(kVideoReward);
    DisplayCash();
}

void MainmenuManager::ChangeRewardValue() { giveReward = false; }

void MainmenuManager::Rateus() {
    click_sound();
    if (auto* profile = UserProfileManager::Instance.get()) profile->RateUsClicked(1);
    open_store("/store/apps/details", kGameName);
}

void MainmenuManager::MoreGames() {
    click_sound();
    open_store("/store/apps/developer", kDeveloperName);
}

// Nothing is opened unless the configured StoreAddress, the path and the id build into a valid
// address.
void MainmenuManager::open_store(std::string_view path, std::string_view id) {
    auto url = web_address::build(StoreAddress, path, "id", id);
    if (!url) {
        log_error("MainmenuManager: store address \"{}\" is not an http(s) address; nothing opened",
                  StoreAddress);
        return;
    }
    web_address::open(engine(), *url);
}

void MainmenuManager::ExitGame() {
    click_sound();
    if (auto* app = engine().service<AppServices>()) app->quit();
}

// Matches the exact, case-sensitive grant name: "SilverPack" gives "cash_silver", "silverpack"
// gives an empty view. The views point at constants, so they stay valid.
std::string_view MainmenuManager::product_for(std::string_view grant) {
    static constexpr std::pair<std::string_view, std::string_view> kProducts[] = {
        {"SilverPack", kSilverProduct},
        {"BronzePack", kBronzeProduct},
        {"GoldPack", kGoldProduct},
        {"RemoveAds", kRemoveAdsProduct},
        {"UnlockAllBikes", kUnlockAllProduct},
        {"SpecialOffer", kSpecialOfferProduct}};
    for (auto [g, product] : kProducts)
        if (g == grant) return product;
    return {};
}

void MainmenuManager::UnlockAllBikes() {
    buy(kUnlockAllProduct, [](MainmenuManager& m) { m.grant_all_bikes(); });
}

void MainmenuManager::RemoveAds() {
    buy(kRemoveAdsProduct, [](MainmenuManager& m) { m.grant_no_ads(); });
}

void MainmenuManager::SilverPack() {
    buy(kSilverProduct, [](MainmenuManager& m) { m.grant_cash(kSilverPack); });
}

void MainmenuManager::BronzePack() {
    buy(kBronzeProduct, [](MainmenuManager& m) { m.grant_cash(kBronzePack); });
}

void MainmenuManager::GoldPack() {
    buy(kGoldProduct, [](MainmenuManager& m) { m.grant_cash(kGoldPack); });
}

void MainmenuManager::SpecialOffer() {
    // The batch lives to the end of this lambda, so a grant added to the offer belongs inside it,
    // after the batch is made.
    buy(kSpecialOfferProduct, [](MainmenuManager& m) {
        PrefsBatch offer(m.engine().prefs());  // all three grants, or none after a crash
        m.grant_no_ads();
        m.grant_cash(kSpecialOffer);
        m.grant_all_bikes();
    });
}

// `grant` gets the menu as an argument and should not capture one, since it may run long after the
// click. Any outcome but Purchased ends without a grant.
void MainmenuManager::buy(std::string_view product, std::function<void(MainmenuManager&)> grant) {
    click_sound();
    auto* store = engine().service<Store>();
    if (!store) {
        log_warning("MainmenuManager: no store; {} cannot be bought", product);
        return;
    }
    // The callback can outlive both this menu and the caller's view, so it holds a Ref that it
    // checks before use and its own copy of the name.
    Ref<MainmenuManager> self = this;
    std::string name(product);
    bool asked = store->purchase(product, [self, name, grant = std::move(grant)](Store::Outcome outcome) {
        if (outcome != Store::Outcome::Purchased) return;
        if (MainmenuManager* m = self.get())
            grant(*m);
        else
            log_error("MainmenuManager: {} was bought after the menu closed; not granted", name);
    });
    if (!asked) log_info("MainmenuManager: a purchase is under way; {} not asked for", product);
}

void MainmenuManager::grant_cash(int amount) {
    add_cash(amount);
    DisplayCash();
}

void MainmenuManager::grant_all_bikes() {
    if (auto* garage = VehicleLockHander::Instance.get())
        garage->UnlockAllBikes();
    else
        log_warning("MainmenuManager: no garage to unlock the bikes in");
}

void MainmenuManager::grant_no_ads() { engine().prefs().set_int("RemoveAds", 1); }

// The one path by which cash is added here. The sum goes through saturating_add because a plain +
// on a large balance could overflow int, which is undefined.
void MainmenuManager::add_cash(int amount) {
    auto* profile = UserProfileManager::Instance.get();
    if (!profile) {
        log_error("MainmenuManager: no profile; {} cash not added", amount);
        return;
    }
    profile->Cash(saturating_add(profile->Cash(), amount));
}

void MainmenuManager::click_sound() {
    if (auto* s = SoundManager::Instance.get()) s->PlayClickSoundEffect();
}

}  // namespace pc
