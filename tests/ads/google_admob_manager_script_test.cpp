/*
 * Runs the ad manager in a test world against a scripted ad network, a settable network state and
 * receivers that record payments. Tests call the manager's public methods, answer the pending
 * loads by hand, and check what reached the network, the log and the receivers. The network's
 * reports are queued for the game thread, so a w.step() has to follow an answer before its effect
 * can be checked.
 */
#include "ads/google_admob_manager_script.hpp"

#include "platform/reachability.hpp"
#include "support/reward_receivers.hpp"
#include "support/scripted_ads.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pc {
namespace {

using Manager = GoogleAdmobManagerScript;

class GoogleAdmobManagerScriptTest : public ::testing::Test {
protected:
    GoogleAdmobManagerScriptTest() {
        // Instance and the dispatch are static and would carry over from the previous test, where
        // a surviving Instance would make this manager count as a later copy.
        Manager::Instance.reset();
        RewardDispatch::clear_all();
        w.engine.set_service<DisplayAdsSdk>(&sdk);
        w.engine.set_service<Reachability>(&reach);
        receivers = &w.spawn("Receivers").add_component<test::RewardReceivers>();
        panel = &w.spawn("AdLoadingPanel");
        panel->set_active(false);
        // Spawned inactive so that the panel and unit ids are in place before the manager is
        // enabled. The step after activation lets it start, which is when it initialises the
        // network.
        GameObject& g = w.spawn_inactive("GoogleAdmobManager");
        manager = &g.add_component<Manager>();
        manager->AdLoadingPanel = panel;
        manager->bannerID = "banner-unit";
        manager->interstitialID = "interstitial-unit";
        manager->rewardedID = "rewarded-unit";
        g.set_active(true);
        w.step();
    }
    ~GoogleAdmobManagerScriptTest() override { RewardDispatch::clear_all(); }

    // Initialisation done and both first loads answered.
    void ready() {
        // The order is fixed: the loads are requested only in the step after initialisation
        // completes, so there is nothing to fill before it. The second step delivers both ads to
        // the manager.
        sdk.complete_init();
        w.step();
        interstitial = sdk.fill_interstitial();
        rewarded = sdk.fill_rewarded();
        w.step();
    }

    test::TestWorld w;
    test::ScriptedDisplayAds sdk;
    FixedReachability reach;
    // These three belong to objects of the world; the pointers only observe them and are invalid
    // once the object is destroyed.
    test::RewardReceivers* receivers = nullptr;
    GameObject* panel = nullptr;
    Manager* manager = nullptr;
    std::shared_ptr<test::ScriptedInterstitial> interstitial;
    std::shared_ptr<test::ScriptedRewarded> rewarded;
};

TEST_F(GoogleAdmobManagerScriptTest, InitialisesAtStartThenLoadsInterstitialBeforeRewardedAndNoBanner) {
    EXPECT_EQ(sdk.initializations, 1);
    // Initialising alone requests nothing; the loads wait for its completion.
    EXPECT_TRUE(sdk.calls.empty());
    sdk.complete_init();
    EXPECT_TRUE(sdk.calls.empty()) << "the completion is handed to the game thread first";
    w.step();
    // `calls` keeps the order of requests, so this one comparison covers both the order and the
    // absence of a banner.
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{"interstitial", "rewarded"}));
    EXPECT_EQ(sdk.interstitial_loads[0].unit_id, "interstitial-unit");
    EXPECT_EQ(sdk.rewarded_loads[0].unit_id, "rewarded-unit");
    EXPECT_EQ(w.log.count("Loading the interstitial ad."), 1);
    EXPECT_EQ(w.log.count("Loading the rewarded ad."), 1);
}

TEST_F(GoogleAdmobManagerScriptTest, EveryRequestCarriesExactlyTheOneTargetingKeyword) {
    ready();
    // Banners are requested only on demand, so one has to be shown for its request to exist.
    manager->ShowBanner();
    // Whole sets are compared, so an additional keyword fails the test just as a missing one does.
    const std::set<std::string> keyword{std::string(Manager::kTargetingKeyword)};
    EXPECT_EQ(sdk.interstitial_loads[0].request.keywords(), keyword);
    EXPECT_EQ(sdk.rewarded_loads[0].request.keywords(), keyword);
    ASSERT_EQ(sdk.banners.size(), 1u);
    EXPECT_EQ(sdk.banners[0]->requests.at(0).keywords(), keyword);
}

// Initialisation is not completed here, so the test also shows that the banner path does not wait
// for it.
TEST_F(GoogleAdmobManagerScriptTest, FirstShowBannerCreatesAFullWidthBottomViewAndLoadsItWithoutShowing) {
    manager->ShowBanner();
    ASSERT_EQ(sdk.banners.size(), 1u);
    auto& b = *sdk.banners[0];
    EXPECT_EQ(b.unit_id, "banner-unit");
    EXPECT_EQ(b.size, AdSize::FullWidthBanner);
    EXPECT_EQ(b.position, AdPosition::Bottom);
    EXPECT_EQ(b.requests.size(), 1u);
    // The first call only creates and loads; an explicit show comes with later calls.
    EXPECT_EQ(b.shows, 0);
    EXPECT_EQ(w.log.count("Creating banner view"), 1);
    EXPECT_EQ(w.log.count("Loading banner ad."), 1);
}

TEST_F(GoogleAdmobManagerScriptTest, LaterShowBannerCallsMakeNoNewRequestAndShowTheSameView) {
    manager->ShowBanner();
    manager->HideBanner();
    manager->ShowBanner();
    manager->ShowBanner();
    ASSERT_EQ(sdk.banners.size(), 1u);
    EXPECT_EQ(sdk.banners[0]->requests.size(), 1u);
    // Three calls give two shows, because the first one only loaded.
    EXPECT_EQ(sdk.banners[0]->shows, 2);
    EXPECT_TRUE(sdk.banners[0]->visible);
    EXPECT_EQ(w.log.count("Loading banner ad."), 1);
    EXPECT_EQ(w.log.count("Creating banner view"), 1);
    // Despite the wording of this log line, the view is merely hidden: there is still one banner
    // with one request.
    EXPECT_EQ(w.log.count("Destroying banner ad."), 1);
}

TEST_F(GoogleAdmobManagerScriptTest, HideBannerBeforeAnyBannerDoesNothingAndLogsNothing) {
    // Removes the lines written during set-up, so that the emptiness below speaks for HideBanner
    // alone.
    w.log.clear();
    manager->HideBanner();
    EXPECT_TRUE(w.log.lines().empty());
    EXPECT_TRUE(sdk.banners.empty());
}

TEST_F(GoogleAdmobManagerScriptTest, RemoveAdsCreatesNoBannerAndHidesAnExistingOne) {
    // The preference is changed between calls on the same manager, which shows that it is read on
    // each ShowBanner and not just at start.
    w.prefs().set_int("RemoveAds", 1);
    manager->ShowBanner();
    EXPECT_TRUE(sdk.banners.empty());

    w.prefs().set_int("RemoveAds", 0);
    manager->ShowBanner();
    // Answers the request, so that the last call has a loaded banner to hide.
    sdk.banners[0]->finish_load();
    w.prefs().set_int("RemoveAds", 1);
    manager->ShowBanner();
    EXPECT_FALSE(sdk.banners[0]->visible);
    EXPECT_EQ(sdk.banners.size(), 1u);
    EXPECT_EQ(sdk.banners[0]->requests.size(), 1u);
}

TEST_F(GoogleAdmobManagerScriptTest, RemoveAdsStopsInterstitialsButRewardedAdsStillShowAndPay) {
    ready();
    w.prefs().set_int("RemoveAds", 1);
    w.log.clear();
    manager->ShowInterstitialAd();
    // Four seconds outlast the two-second loading panel, so a show that was merely delayed would
    // be noticed.
    w.run_for(4);
    EXPECT_EQ(interstitial->shows, 0);
    EXPECT_FALSE(panel->active_self());
    // The one load is that of ready(); the suppressed show asked for no replacement.
    EXPECT_EQ(sdk.interstitial_loads.size(), 1u);
    EXPECT_TRUE(w.log.lines().empty());

    manager->rewardIndex = kRewardUnlockBike;
    manager->ShowRewardedAd();
    EXPECT_EQ(rewarded->shows, 1);
    // The payment is checked only after the step, since the reward too is queued for the game
    // thread.
    rewarded->earn();
    w.step();
    EXPECT_EQ(receivers->paid, std::vector<int>{kRewardUnlockBike});
}

TEST_F(GoogleAdmobManagerScriptTest, InterstitialIsNotAttemptedWithoutInternet) {
    ready();
    // The ad is loaded and could show, so the network state alone holds it back.
    reach.set(NetworkReachability::NotReachable);
    w.log.clear();
    manager->ShowInterstitialAd();
    w.run_for(4);
    EXPECT_EQ(interstitial->shows, 0);
    EXPECT_TRUE(w.log.lines().empty());
    EXPECT_EQ(sdk.interstitial_loads.size(), 1u);

    // Mobile data counts as internet, and the refused attempt has not used up the ad. The 2.1 s
    // run just past the loading panel.
    reach.set(NetworkReachability::ViaCarrierDataNetwork);
    manager->ShowInterstitialAd();
    w.run_for(2.1);
    EXPECT_EQ(interstitial->shows, 1);
}

TEST_F(GoogleAdmobManagerScriptTest, InterstitialNotReadyLogsAnErrorShowsNoPanelAndLoadsAnew) {
    // The first load is requested but left unanswered, so the manager holds no ad when asked to
    // show one.
    sdk.complete_init();
    w.step();
    ASSERT_EQ(sdk.interstitial_loads.size(), 1u);
    manager->ShowInterstitialAd();
    EXPECT_EQ(w.log.count(LogLevel::Error, "Interstitial ad is not ready yet."), 1);
    EXPECT_FALSE(panel->active_self());
    // One load from initialisation and one from the refused show.
    EXPECT_EQ(sdk.interstitial_loads.size(), 2u);
}

TEST_F(GoogleAdmobManagerScriptTest, LoadingPanelStaysTwoRealSecondsBeforeTheShowAtAnyTimeScale) {
    ready();
    // At scale 0 game time stands still, so a wait counted in game time would not end and the ad
    // would not show.
    for (float scale : {0.0f, 1.0f}) {
        SCOPED_TRACE(scale);
        // Taken anew in each round, because the ad of the round before has been released and
        // replaced.
        auto ad = std::static_pointer_cast<test::ScriptedInterstitial>(manager->interstitialAd);
        ASSERT_TRUE(ad);
        w.engine.time().set_time_scale(scale);
        std::size_t loads = sdk.interstitial_loads.size();
        w.log.clear();

        manager->ShowInterstitialAd();
        EXPECT_TRUE(panel->active_self());
        // 1.95 s and then 0.1 s more put the checks on either side of the two-second mark.
        w.run_for(1.95);
        EXPECT_TRUE(panel->active_self());
        EXPECT_EQ(ad->shows, 0);
        w.run_for(0.1);
        EXPECT_EQ(ad->shows, 1);
        EXPECT_EQ(w.log.count("Showing interstitial ad."), 1);
        EXPECT_TRUE(panel->active_self());
        // About a second after the show the panel is hidden, the ad is released and the next load
        // is requested.
        w.run_for(1.0);
        EXPECT_FALSE(panel->active_self());
        EXPECT_TRUE(ad->released);
        EXPECT_EQ(sdk.interstitial_loads.size(), loads + 1);
        w.engine.time().set_time_scale(1);
        // Answers that load, so that the next round begins with an ad held.
        sdk.fill_interstitial();
        w.step();
    }
}

TEST_F(GoogleAdmobManagerScriptTest, OverlappingShowRoutinesNeverShowAReleasedInterstitial) {
    ready();
    manager->ShowInterstitialAd();
    w.run_for(1.5);
    manager->ShowInterstitialAd();  // waits on the same ad until 3.5 s
    w.run_for(1.6);                 // 3.1 s: the first has shown, released it and asked for the next
    EXPECT_EQ(interstitial->shows, 1);
    EXPECT_TRUE(interstitial->released);
    // The next ad is in place before the second routine wakes at 3.5 s. Running on to about 4.1 s
    // gives that routine its chance to show either ad.
    auto next = sdk.fill_interstitial();
    w.step();
    w.run_for(1.0);
    EXPECT_EQ(interstitial->shows, 1);
    EXPECT_EQ(next->shows, 0) << "the second routine found its ad released and shows nothing";
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(w.log.count("Showing interstitial ad."), 1);
}

TEST_F(GoogleAdmobManagerScriptTest, ANewerInterstitialLoadedDuringTheLoadingPanelIsTheOneShown) {
    sdk.complete_init();
    w.step();
    // With two loads pending, each fill answers one of them, so two different ads arrive one after
    // the other.
    manager->LoadInterstitialAd();  // a second load under way beside the first
    auto older = sdk.fill_interstitial();
    w.step();
    manager->ShowInterstitialAd();
    w.run_for(1.0);
    auto newer = sdk.fill_interstitial();  // answers during the two seconds of the loading panel
    w.step();
    EXPECT_TRUE(older->released);
    // The newer ad replaced the older one at 1.0 s and the show is due at 2.0 s, so by 2.5 s
    // exactly one of them must have been shown.
    w.run_for(1.5);
    EXPECT_EQ(older->shows, 0);
    EXPECT_EQ(newer->shows, 1);
    EXPECT_EQ(w.log.count("Showing interstitial ad."), 1);
}

TEST_F(GoogleAdmobManagerScriptTest, HeldInterstitialThatCannotShowIsReleasedAndReplaced) {
    ready();
    // The ad is held but reports that it cannot show, unlike the case where no ad is held at all.
    // Release, cleared handle and new load are checked without a step, so they must happen within
    // the call itself.
    interstitial->ready = false;
    manager->ShowInterstitialAd();
    EXPECT_TRUE(interstitial->released);
    EXPECT_EQ(manager->interstitialAd, nullptr);
    EXPECT_EQ(sdk.interstitial_loads.size(), 2u);
}

TEST_F(GoogleAdmobManagerScriptTest, FailedLoadsAreErrorLoggedWithTheNetworksTextAndLeaveTheHandleEmpty) {
    sdk.complete_init();
    w.step();
    // The three values are the code, domain and message that the expected log texts spell out.
    sdk.fail_interstitial({3, "net", "No fill."});
    sdk.fail_rewarded({2, "net", "Network error."});
    w.step();
    EXPECT_EQ(
        w.log.count(
            LogLevel::Error,
            "interstitial ad failed to load an ad with error : Code: 3, Domain: net, Message: No fill."),
        1);
    EXPECT_EQ(
        w.log.count(
            LogLevel::Error,
            "Rewarded ad failed to load an ad with error : Code: 2, Domain: net, Message: Network error."),
        1);
    EXPECT_EQ(manager->interstitialAd, nullptr);
    EXPECT_EQ(manager->rewardedAd, nullptr);
    EXPECT_EQ(sdk.interstitial_loads.size(), 1u) << "no retry is scheduled";
}

TEST_F(GoogleAdmobManagerScriptTest, SuccessfulLoadsLogTheResponseAndKeepTheAd) {
    ready();
    // ready() fills the interstitial first, which is why it carries resp-1 and the rewarded ad
    // resp-2.
    EXPECT_EQ(w.log.count("Interstitial ad loaded with response : { ResponseId: resp-1, Adapter: scripted }"),
              1);
    EXPECT_EQ(w.log.count("Rewarded ad loaded with response : { ResponseId: resp-2, Adapter: scripted }"), 1);
    EXPECT_EQ(manager->interstitialAd, interstitial);
    EXPECT_EQ(manager->rewardedAd, rewarded);
}

TEST_F(GoogleAdmobManagerScriptTest, RewardGoesByRewardIndexAloneAndIsAlwaysLogged) {
    struct Case {
        int code;
        std::vector<int> paid;
    };
    // Codes 1 to 3 pay the receiver of the same number; 0, 4 and -1 pay nobody, though the reward
    // is still logged.
    const Case cases[] = {{0, {}}, {1, {1}}, {2, {2}}, {3, {3}}, {4, {}}, {-1, {}}};
    ready();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        receivers->paid.clear();
        w.log.clear();
        manager->rewardIndex = k.code;
        // Kept before the call, because ShowRewardedAd releases the manager's ad and asks for
        // another.
        auto ad = manager->rewardedAd;
        ASSERT_TRUE(ad);
        manager->ShowRewardedAd();
        auto shown = std::static_pointer_cast<test::ScriptedRewarded>(ad);
        // Type and amount stay the same in each case, so only rewardIndex can account for the
        // different payments.
        shown->earn({"gems", 5});
        w.step();
        EXPECT_EQ(receivers->paid, k.paid);
        EXPECT_EQ(w.log.count("Rewarded ad rewarded the user. Type: gems, amount: 5."), 1);
        // Answers the reload that the show requested; without it the next case would find no ad
        // held.
        sdk.fill_rewarded();
        w.step();
    }
}

TEST_F(GoogleAdmobManagerScriptTest, CodeTwoPaysAgainOnTheNextAdWithoutBeingSetAgain) {
    ready();
    manager->rewardIndex = kRewardUnlockBike;
    manager->ShowRewardedAd();
    rewarded->earn();
    w.step();
    // The reload from the first show supplies the second ad. Nothing sets rewardIndex in between,
    // so the second payment relies on the index surviving the first.
    auto second = sdk.fill_rewarded();
    w.step();
    manager->ShowRewardedAd();
    second->earn();
    w.step();
    EXPECT_EQ(receivers->paid, (std::vector<int>{2, 2}));
    EXPECT_EQ(manager->rewardIndex, kRewardUnlockBike);
}

TEST_F(GoogleAdmobManagerScriptTest, ARewardReportedTwiceForOneAdPaysOnce) {
    ready();
    manager->rewardIndex = kRewardMenuCash;
    manager->ShowRewardedAd();
    // Both reports arrive before the step, so they are waiting together when the game thread
    // handles them, and still only one is paid.
    rewarded->earn();
    rewarded->earn();
    w.step();
    EXPECT_EQ(receivers->paid, std::vector<int>{kRewardMenuCash});
}

TEST_F(GoogleAdmobManagerScriptTest, ShowRewardedAdReleasesAndReloadsWhetherOrNotAnAdWasShown) {
    ready();
    manager->ShowRewardedAd();
    EXPECT_EQ(rewarded->shows, 1);
    EXPECT_TRUE(rewarded->released);
    // The first load plus the one that replaces the shown ad.
    EXPECT_EQ(sdk.rewarded_loads.size(), 2u);
    manager->ShowRewardedAd();  // nothing held: skipped silently, one more load
    EXPECT_EQ(sdk.rewarded_loads.size(), 3u);
    EXPECT_EQ(w.log.count(LogLevel::Error, ""), 0);
}

TEST_F(GoogleAdmobManagerScriptTest, ALaterCopyRemovesItsObjectAndDoesNothingElse) {
    // Carries the same component while the first manager is alive; the step gives the copy time to
    // remove itself.
    GameObject& copy = w.spawn("GoogleAdmobManager");
    copy.add_component<Manager>();
    w.step();
    EXPECT_EQ(Manager::Instance.get(), manager);
    EXPECT_EQ(w.engine.find_objects_of_type<Manager>().size(), 1u);
    // Still the single initialisation from the fixture, so the copy did not start the network a
    // second time.
    EXPECT_EQ(sdk.initializations, 1);
}

TEST_F(GoogleAdmobManagerScriptTest, ManagerOutlivesSceneLoads) {
    // The new scene is empty, so a manager found after the step can only be the one carried over.
    w.engine.scenes().add("other", [](Scene&) {});
    w.engine.scenes().load("other");
    w.step();
    EXPECT_EQ(Manager::Instance.get(), manager);
    // Using the manager shows that it still works and is not merely still referenced.
    manager->ShowBanner();
    EXPECT_EQ(sdk.banners.size(), 1u);
}

TEST_F(GoogleAdmobManagerScriptTest, ReportsForAManagerThatIsGoneAreDropped) {
    // The initialisation begun in the fixture is still pending, so its completion arrives for a
    // manager that no longer exists.
    w.engine.destroy(manager->game_object());
    w.step();
    sdk.complete_init();
    // Gives the queued completion time to run; had it reached the manager, the two loads would
    // appear in `calls`.
    w.step(2);
    EXPECT_TRUE(sdk.calls.empty());
}

}  // namespace
}  // namespace pc
