/*
 * Shows a bottom banner and keeps an interstitial and a rewarded ad loaded ahead of their use.
 * start() initialises the network, and its completion callback requests both full-screen ads; a
 * load answer stores the ad in its field, where the show methods look for it. Showing an ad is
 * followed by a request for the next. Callbacks given to the network pass through on_main_thread,
 * so the ad fields are changed on the main thread. Banners and interstitials stop once ads are
 * bought off, while rewarded ads stay available and pay through RewardDispatch.
 */
#include "ads/google_admob_manager_script.hpp"

#include "ads/reward_dispatch.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/main_thread_callback.hpp"
#include "platform/prefs.hpp"
#include "platform/reachability.hpp"

#include <memory>

namespace pc {

namespace {
constexpr std::string_view kRemoveAdsKey = "RemoveAds";
}

GoogleAdmobManagerScript::GoogleAdmobManagerScript() {
    bind_method("ShowBanner", [this] { ShowBanner(); });
    bind_method("HideBanner", [this] { HideBanner(); });
    bind_method("ShowInterstitialAd", [this] { ShowInterstitialAd(); });
    bind_method("ShowRewardedAd", [this] { ShowRewardedAd(); });
}

void GoogleAdmobManagerScript::awake() {
    if (Instance && Instance.get() != this) {
        // The flag makes start() return early if it still runs for a copy already marked for
        // destruction, so the copy never initialises the network.
        duplicate_ = true;
        engine().destroy(game_object());
        return;
    }
    Instance = this;
    engine().keep_alive(game_object());
}

void GoogleAdmobManagerScript::start() {
    if (duplicate_) return;
    DisplayAdsSdk* sdk = Sdk();
    if (!sdk) return;
    sdk->initialize(on_main_thread(engine().main_thread(), Ref<GoogleAdmobManagerScript>(this),
                                   [](GoogleAdmobManagerScript& self) { self.OnInitializationComplete(); }));
}

void GoogleAdmobManagerScript::on_destroy() {
    // A duplicate also passes through here, and the comparison keeps it from clearing the
    // surviving manager's Instance.
    if (Instance.get() == this) Instance.reset();
}

void GoogleAdmobManagerScript::OnInitializationComplete() {
    LoadInterstitialAd();
    LoadRewardedAd();
}

void GoogleAdmobManagerScript::ShowBanner() {
    if (AdsRemoved())
        HideBanner();
    else
        LoadBanner();
}

void GoogleAdmobManagerScript::LoadBanner() {
    // HideBanner() keeps the view, so showing the banner again reuses it without a new ad request.
    if (_bannerView) {
        _bannerView->show();
        return;
    }
    CreateBannerView();
    AdRequest request = CreateAdRequest();
    log_info("Loading banner ad.");
    // The view is still null here when CreateBannerView() found no network.
    if (_bannerView) _bannerView->load_ad(request);
}

void GoogleAdmobManagerScript::CreateBannerView() {
    log_info("Creating banner view");
    if (DisplayAdsSdk* sdk = Sdk())
        _bannerView = sdk->create_banner_view(bannerID, AdSize::FullWidthBanner, AdPosition::Bottom);
}

void GoogleAdmobManagerScript::HideBanner() {
    if (!_bannerView) return;
    log_info("Destroying banner ad.");
    _bannerView->hide();
}

void GoogleAdmobManagerScript::LoadInterstitialAd() {
    // The held ad is given up before the new request, so the field stays empty until an answer
    // arrives. A show request in that gap finds no ad and starts another load, which is how two
    // loads can overlap.
    if (interstitialAd) {
        interstitialAd->release();
        interstitialAd.reset();
    }
    log_info("Loading the interstitial ad.");
    AdRequest request = CreateAdRequest();
    DisplayAdsSdk* sdk = Sdk();
    if (!sdk) return;
    sdk->load_interstitial(interstitialID, request,
                           on_main_thread(engine().main_thread(), Ref<GoogleAdmobManagerScript>(this),
                                          [](GoogleAdmobManagerScript& self, InterstitialAdPtr ad,
                                             std::optional<AdLoadError> error) {
                                              self.OnInterstitialLoaded(std::move(ad), std::move(error));
                                          }));
}

void GoogleAdmobManagerScript::OnInterstitialLoaded(InterstitialAdPtr ad, std::optional<AdLoadError> error) {
    // A failed load leaves the field as it was and is not retried here; the next
    // ShowInterstitialAd() that finds no usable ad requests one.
    if (error || !ad) {
        log_error("interstitial ad failed to load an ad with error : {}",
                  error ? error->to_string() : std::string("no ad was returned"));
        return;
    }
    log_info("Interstitial ad loaded with response : {}", ad->response_info().to_string());
    // Two loads may be under way; the one answered last is kept and the older one freed.
    if (interstitialAd && interstitialAd != ad) interstitialAd->release();
    interstitialAd = std::move(ad);
}

void GoogleAdmobManagerScript::ShowInterstitialAd() {
    auto* reach = engine().service<Reachability>();
    // A missing reachability service counts as being offline.
    if (!reach || reach->internet_reachability() == NetworkReachability::NotReachable) return;
    if (AdsRemoved()) return;
    start_routine(ShowInterstitial());
}

Routine GoogleAdmobManagerScript::ShowInterstitial() {
    // The local copy remembers which ad this routine started with, because the field may be
    // emptied or refilled during the wait below.
    InterstitialAdPtr ad = interstitialAd;
    if (!ad || !ad->can_show()) {
        log_error("Interstitial ad is not ready yet.");
        LoadInterstitialAd();
        co_return;
    }
    SetLoadingPanel(true);
    co_await wait_real_seconds(2);

    // For example, requests at 0 s and 0.5 s both pick up ad A. The first shows it at 2 s and
    // records it in last_shown_; the second wakes at 2.5 s, finds the same ad and only takes the
    // panel down.
    if (ad == last_shown_) {
        // Another show routine showed this ad while this one waited: one ad, and never a freed one.
        log_trace("Interstitial shown by another request while waiting; nothing shown");
        SetLoadingPanel(false);
        co_return;
    }
    // A newer ad that loaded during the wait replaced (and freed) this one: show the newest.
    if (ad != interstitialAd || ad->is_released()) ad = interstitialAd;
    // The field taken over above can itself be empty while a load is under way, so the ad is
    // checked again before use.
    if (!ad || ad->is_released() || !ad->can_show()) {
        log_trace("Interstitial released while waiting to show; nothing shown");
        SetLoadingPanel(false);
        co_return;
    }
    log_info("Showing interstitial ad.");
    last_shown_ = ad;
    ad->show();
    // The panel stays up for 1 s after show(), 3 s in all. The next load has to come after show(),
    // since LoadInterstitialAd() releases the ad still held in the field.
    co_await wait_real_seconds(1);

    SetLoadingPanel(false);
    LoadInterstitialAd();
}

void GoogleAdmobManagerScript::LoadRewardedAd() {
    if (rewardedAd) {
        rewardedAd->release();
        rewardedAd.reset();
    }
    log_info("Loading the rewarded ad.");
    AdRequest request = CreateAdRequest();
    DisplayAdsSdk* sdk = Sdk();
    if (!sdk) return;
    sdk->load_rewarded(rewardedID, request,
                       on_main_thread(engine().main_thread(), Ref<GoogleAdmobManagerScript>(this),
                                      [](GoogleAdmobManagerScript& self, RewardedAdPtr ad,
                                         std::optional<AdLoadError> error) {
                                          self.OnRewardedLoaded(std::move(ad), std::move(error));
                                      }));
}

void GoogleAdmobManagerScript::OnRewardedLoaded(RewardedAdPtr ad, std::optional<AdLoadError> error) {
    if (error || !ad) {
        log_error("Rewarded ad failed to load an ad with error : {}",
                  error ? error->to_string() : std::string("no ad was returned"));
        return;
    }
    log_info("Rewarded ad loaded with response : {}", ad->response_info().to_string());
    if (rewardedAd && rewardedAd != ad) rewardedAd->release();
    rewardedAd = std::move(ad);
}

// With no ad ready, the call shows nothing and just requests one for a later attempt.
void GoogleAdmobManagerScript::ShowRewardedAd() {
    if (rewardedAd && rewardedAd->can_show()) {
        // One payment per shown ad, however often the network reports the reward.
        auto paid = std::make_shared<bool>(false);
        // The flag sits behind a shared_ptr so that copies of the callback share it; a flag
        // captured by value would let each copy pay once.
        rewardedAd->show(on_main_thread(engine().main_thread(), Ref<GoogleAdmobManagerScript>(this),
                                        [paid](GoogleAdmobManagerScript& self, AdReward reward) {
                                            if (*paid) {
                                                log_trace("Repeated reward report ignored");
                                                return;
                                            }
                                            *paid = true;
                                            // The flag is already set at this point, so a second
                                            // report arriving during the payment is ignored too.
                                            self.OnUserEarnedReward(reward);
                                        }));
    }
    LoadRewardedAd();
}

// The network's type and amount are only logged. What gets paid depends on rewardIndex as it
// stands when the report arrives, so it must not change while an ad is showing.
void GoogleAdmobManagerScript::OnUserEarnedReward(const AdReward& reward) {
    GiveReward();
    log_info("Rewarded ad rewarded the user. Type: {}, amount: {}.", reward.type, reward.amount);
}

// The default rewardIndex of 0 lies outside the table, so nothing is paid until a caller sets a
// code from 1 to 3.
void GoogleAdmobManagerScript::GiveReward() { RewardDispatch::give(rewardIndex); }

AdRequest GoogleAdmobManagerScript::CreateAdRequest() const {
    AdRequest request;
    request.add_keyword(std::string(kTargetingKeyword));
    return request;
}

DisplayAdsSdk* GoogleAdmobManagerScript::Sdk() const {
    DisplayAdsSdk* sdk = engine().service<DisplayAdsSdk>();
    if (!sdk) log_trace("No display ad network; ad call skipped");
    return sdk;
}

// Only a stored 1 removes ads; an absent key reads as 0 and keeps them.
bool GoogleAdmobManagerScript::AdsRemoved() const { return engine().prefs().get_int(kRemoveAdsKey, 0) == 1; }

void GoogleAdmobManagerScript::SetLoadingPanel(bool on) {
    // This manager outlives scene changes but the panel may not, so the reference is resolved on
    // each call and a missing panel is skipped.
    if (GameObject* panel = AdLoadingPanel.get()) panel->set_active(on);
}

}  // namespace pc
