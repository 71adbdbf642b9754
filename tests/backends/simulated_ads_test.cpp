/*
 * Runs both ad managers against the simulated networks, from the first load to the reward. A
 * request goes from a manager to SimulatedAds, is answered on the network thread after a delay and
 * comes back to the game thread while frames run. Tests therefore use pump where they wait for an
 * answer, and run_for where a set stretch of game time matters. An ad on screen suspends the
 * engine until its card is closed or skipped. Results are read from the log, the reward receivers,
 * the audio pause and the card's objects.
 */
#include "backends/simulated_ads/simulated_ads.hpp"

#include "ads/google_admob_manager_script.hpp"
#include "ads/plexa_ads_manager.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "support/recording_audio_pause.hpp"
#include "support/reward_receivers.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace pc {
namespace {

// The game thread runs frames while the simulated networks answer from their own thread.
class SimulatedAdsTest : public ::testing::Test {
protected:
    // The two instances and the reward receivers are static and outlive a test, so what an earlier
    // test left is cleared first. The audio service is set before any manager starts.
    SimulatedAdsTest() {
        GoogleAdmobManagerScript::Instance.reset();
        PlexaAdsManager::Instance.reset();
        RewardDispatch::clear_all();
        w.engine.set_service<AudioPause>(&audio);
    }
    ~SimulatedAdsTest() override {
        ads.reset();  // before the engine
        RewardDispatch::clear_all();
    }

    // A 2 ms latency keeps the tests quick, a one-second ad lets run_for(1.05) reach its end, and
    // the fixed seed makes runs repeatable.
    static SimulatedAdSettings fast() {
        SimulatedAdSettings s;
        s.latency_seconds = 0.002;
        s.ad_seconds = 1;
        s.seed = 1;
        return s;
    }

    // The networks are created before the managers that use them. Each manager is spawned
    // inactive, given its fields and then switched on, so its start-up code finds them filled in.
    void start(SimulatedAdSettings s = fast()) {
        ads = std::make_unique<SimulatedAds>(w.engine, s);
        receivers = &w.spawn("Receivers").add_component<test::RewardReceivers>();
        panel = &w.spawn("AdLoadingPanel");
        panel->set_active(false);
        GameObject& g = w.spawn_inactive("GoogleAdmobManager");
        admob = &g.add_component<GoogleAdmobManagerScript>();
        admob->AdLoadingPanel = panel;
        admob->bannerID = "b";
        admob->interstitialID = "i";
        admob->rewardedID = "r";
        g.set_active(true);
        GameObject& p = w.spawn_inactive("PlexaAdsManager");
        label = &w.spawn("notReadyText", &p).add_component<Text>();
        plexa = &p.add_component<PlexaAdsManager>();
        plexa->notReadyText = label;
        p.set_active(true);
    }

    // Frames on the game thread, with a little wall time for the network, until `done`.
    bool pump(const std::function<bool()>& done, double wall_seconds = 5) {
        // The bound is wall time because the answers come from a real thread. A wait that runs out
        // returns false, so the test fails instead of hanging.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            w.step();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // Waits for the second network's video and both of the first network's full-screen ads; the
    // banner is not included.
    bool everything_loaded() {
        return pump([&] { return plexa->IsLoaded() && admob->interstitialAd && admob->rewardedAd; });
    }
    bool active(std::string_view name) {
        GameObject* g = w.find(name);
        // A missing object counts as inactive, so callers need not know whether it has been
        // created yet.
        return g && g->active_in_hierarchy();
    }

    test::TestWorld w;
    test::RecordingAudioPause audio;
    std::unique_ptr<SimulatedAds> ads;
    test::RewardReceivers* receivers = nullptr;
    GameObject* panel = nullptr;
    Text* label = nullptr;
    GoogleAdmobManagerScript* admob = nullptr;
    PlexaAdsManager* plexa = nullptr;
};

TEST_F(SimulatedAdsTest, NetworkThreadReportsReachTheGameThreadAndAWatchedVideoPaysOnce) {
    start();
    ASSERT_TRUE(everything_loaded());
    EXPECT_EQ(w.log.count("Plexa Ads Initialization Complete."), 1);

    plexa->rewardIndex = kRewardDoubleFuel;
    plexa->ShowRewardedVideo2();
    // The card opens within the show call itself, so no frame is needed before these checks.
    ASSERT_TRUE(w.engine.suspended());
    EXPECT_TRUE(audio.paused());
    EXPECT_TRUE(active("AdCard"));
    EXPECT_TRUE(active("AdSkip"));
    EXPECT_FALSE(active("AdClose"));
    EXPECT_EQ(w.find("AdCountdown")->get_component<Text>()->text, "Reward in 1");
    double scaled = w.engine.time().time();

    // Just over the ad's one second: the countdown is done, and the close button has taken the
    // place of the skip button.
    w.run_for(1.05);
    EXPECT_DOUBLE_EQ(w.engine.time().time(), scaled) << "the game's clock stands still under the ad";
    EXPECT_TRUE(active("AdClose"));
    EXPECT_FALSE(active("AdSkip"));
    ASSERT_TRUE(w.press("AdClose"));
    EXPECT_FALSE(w.engine.suspended());

    // Closing the card does not pay by itself. The completion has to come back from the network
    // thread first.
    ASSERT_TRUE(pump([&] { return !receivers->paid.empty(); }));
    EXPECT_EQ(receivers->paid, std::vector<int>{kRewardDoubleFuel});
    EXPECT_EQ(w.log.count("Plexa Ads Rewarded Ad Completed"), 1);
    EXPECT_FALSE(audio.paused());
    EXPECT_FALSE(active("AdCard"));
    EXPECT_TRUE(pump([&] { return plexa->IsLoaded(); })) << "the next video loads";
}

TEST_F(SimulatedAdsTest, AnswersComeAfterTheLatencyOnTheGamesRealClockEvenAtTimeScaleZero) {
    SimulatedAdSettings s;  // the defaults: every request filled after a second
    s.seed = 3;
    // Stops the scaled clock before anything starts, so an answer can arrive only if the latency
    // runs on the real one.
    w.engine.time().set_time_scale(0);
    start(s);
    w.run_for(0.95);
    EXPECT_EQ(w.log.count("Plexa Ads Initialization Complete."), 0);
    w.run_for(0.1);
    EXPECT_EQ(w.log.count("Plexa Ads Initialization Complete."), 1);
    EXPECT_EQ(w.log.count("Loading the interstitial ad."), 1);
    // The loads are requested once initialisation is reported, shortly after 1 s, so their own
    // second is not yet over at 2.0 s but is at 2.1 s.
    w.run_for(0.95);
    EXPECT_FALSE(plexa->IsLoaded());
    EXPECT_EQ(admob->interstitialAd, nullptr);
    w.run_for(0.1);
    EXPECT_TRUE(plexa->IsLoaded());
    EXPECT_NE(admob->interstitialAd, nullptr);
    EXPECT_NE(admob->rewardedAd, nullptr);
}

TEST_F(SimulatedAdsTest, ManyRequestsInFlightWhileFramesRun) {
    start();
    ASSERT_TRUE(everything_loaded());
    for (int round = 0; round < 40; ++round) {
        admob->LoadInterstitialAd();
        admob->LoadRewardedAd();
        plexa->LoadAd();
        admob->ShowBanner();
        w.step();
    }
    // Both places where an answer can wait must be empty: the network's own queue and the work
    // already passed to the game thread.
    EXPECT_TRUE(pump([&] { return ads->pending_reports() == 0 && w.engine.main_thread().pending() == 0; }));
    w.step();
    // One load from the start plus 40 from the loop. A lost or doubled answer would change the
    // count.
    EXPECT_EQ(w.log.count("Interstitial ad loaded with response"), 41);
    EXPECT_TRUE(admob->interstitialAd);
    EXPECT_TRUE(active("AdBanner"));
}

TEST_F(SimulatedAdsTest, SkippedVideoPaysNothingAndLiftsTheAudioPause) {
    start();
    ASSERT_TRUE(everything_loaded());
    plexa->rewardIndex = kRewardMenuCash;
    plexa->ShowRewardedVideo2();
    w.run_for(0.5);
    ASSERT_TRUE(w.press("AdSkip"));
    // The end of the audio pause shows that the report of the skip has arrived. The 0.2 s after it
    // gives a wrong reward time to turn up.
    ASSERT_TRUE(pump([&] { return !audio.paused(); }));
    w.run_for(0.2);
    EXPECT_TRUE(receivers->paid.empty());
    EXPECT_EQ(w.log.count("Plexa Ads Rewarded Ad Completed"), 0);
}

TEST_F(SimulatedAdsTest, OnlyTheAdCardTakesInputWhileItShows) {
    start();
    ASSERT_TRUE(everything_loaded());
    int presses = 0;
    w.spawn("GameControl").add_component<Button>().on_click.add("Game.Press", [&] { ++presses; });
    plexa->ShowRewardedVideo2();
    EXPECT_FALSE(w.click("GameControl"));
    ASSERT_TRUE(w.press("AdSkip"));
    EXPECT_TRUE(w.click("GameControl"));
    // The refused click under the card must not be delivered later, so just the second one counts.
    EXPECT_EQ(presses, 1);
}

TEST_F(SimulatedAdsTest, InterstitialShowsAfterTheLoadingPanelAndTheGameGoesOnWhenItCloses) {
    start();
    ASSERT_TRUE(everything_loaded());
    // Kept so that the next ad can be told from this one and its release checked after the manager
    // has let go of it.
    auto first = admob->interstitialAd;
    admob->ShowInterstitialAd();
    EXPECT_TRUE(panel->active_self());
    // The loading panel stays up for a while before the ad opens, and 2.05 s takes the test past
    // that wait.
    w.run_for(2.05);
    ASSERT_TRUE(w.engine.suspended());
    EXPECT_EQ(w.find("AdTitle")->get_component<Text>()->text, "Advertisement");
    EXPECT_FALSE(active("AdSkip")) << "an interstitial cannot be skipped";
    w.run_for(1.05);
    ASSERT_TRUE(w.press("AdClose"));
    w.step(2);
    EXPECT_FALSE(panel->active_self()) << "its 1 s real-time wait ran out under the ad";
    ASSERT_TRUE(pump([&] { return admob->interstitialAd && admob->interstitialAd != first; }));
    EXPECT_TRUE(first->is_released());
}

TEST_F(SimulatedAdsTest, FirstNetworkRewardedAdPaysOnceEvenWhenReportedTwice) {
    SimulatedAdSettings s = fast();
    s.duplicate_reports = true;
    start(s);
    ASSERT_TRUE(everything_loaded());
    admob->rewardIndex = kRewardUnlockBike;
    admob->ShowRewardedAd();
    ASSERT_TRUE(w.engine.suspended());
    w.run_for(1.05);
    ASSERT_TRUE(w.press("AdClose"));
    ASSERT_TRUE(pump([&] { return !receivers->paid.empty(); }));
    // The first report has paid by now; this leaves time for the second. A second payment would
    // make the list two entries long.
    w.run_for(0.2);
    EXPECT_EQ(receivers->paid, std::vector<int>{kRewardUnlockBike});
    EXPECT_EQ(w.log.count("Rewarded ad rewarded the user. Type: coins, amount: 10."), 1);
}

TEST_F(SimulatedAdsTest, SecondNetworkCompletionReportedTwicePaysOnce) {
    SimulatedAdSettings s = fast();
    s.duplicate_reports = true;
    start(s);
    ASSERT_TRUE(everything_loaded());
    plexa->rewardIndex = kRewardUnlockBike;
    plexa->ShowRewardedVideo2();
    w.run_for(1.05);
    ASSERT_TRUE(w.press("AdClose"));
    ASSERT_TRUE(pump([&] { return !receivers->paid.empty(); }));
    // Same wait for the repeated report, here on the path through the other manager.
    w.run_for(0.2);
    EXPECT_EQ(receivers->paid, std::vector<int>{kRewardUnlockBike});
}

TEST_F(SimulatedAdsTest, OfflineDeviceGetsNoInterstitialAndFailedLoads) {
    SimulatedAdSettings s = fast();
    s.offline = true;
    start(s);
    // Both networks must have failed before anything is shown, so that what follows is not merely
    // an ad still loading.
    ASSERT_TRUE(pump([&] {
        return w.log.count("Error loading Ad Unit rewardedVideo: TIMEOUT - No internet connection") == 1;
    }));
    ASSERT_TRUE(pump([&] {
        return w.log.count(LogLevel::Error,
                           "interstitial ad failed to load an ad with error : Code: 2, Domain: sim.ads, "
                           "Message: Network error.") == 1;
    }));
    admob->ShowInterstitialAd();
    // Longer than the 2.05 s in which an interstitial opens when online, so an attempt would have
    // shown itself.
    w.run_for(3);
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(w.log.count("Interstitial ad is not ready yet."), 0) << "not even attempted";
    plexa->ShowRewardedVideo2();
    EXPECT_EQ(label->text, "AD NOT READY!");
}

TEST_F(SimulatedAdsTest, ZeroFillRateAnswersNoFill) {
    SimulatedAdSettings s = fast();
    s.fill_rate = 0;
    start(s);
    ASSERT_TRUE(pump([&] { return w.log.count("Error loading Ad Unit rewardedVideo: NO_FILL") == 1; }));
    ASSERT_TRUE(pump([&] {
        return w.log.count(LogLevel::Error,
                           "Rewarded ad failed to load an ad with error : Code: 3, Domain: sim.ads, Message: "
                           "No fill.") == 1;
    }));
    admob->ShowBanner();
    // The test has no answer to wait for here, so it gives the banner a fixed time in which it
    // could have appeared.
    w.run_for(0.5);
    EXPECT_FALSE(active("AdBanner")) << "a banner that gets no ad stays empty";
}

TEST_F(SimulatedAdsTest, FailedInitialisationIsReportedByTheSecondNetworkAndNothingLoads) {
    SimulatedAdSettings s = fast();
    s.fail_initialization = true;
    start(s);
    ASSERT_TRUE(pump([&] {
        return w.log.count(
                   "Plexa Ads Initialization Failed: INTERNAL_ERROR-Simulated initialisation failure") == 1;
    }));
    // Loads follow a successful start, so none may be requested even when more time passes.
    w.run_for(0.5);
    EXPECT_FALSE(plexa->IsLoaded());
    EXPECT_EQ(w.log.count("Loading the interstitial ad."), 0);
}

TEST_F(SimulatedAdsTest, FailedShowIsLoggedAndLiftsTheAudioPause) {
    SimulatedAdSettings s = fast();
    s.show_failure_rate = 1;
    start(s);
    ASSERT_TRUE(everything_loaded());
    plexa->ShowRewardedVideo2();
    // No card opens, so the engine keeps running. The audio was paused for the show all the same,
    // and stays so until the failure report arrives.
    EXPECT_FALSE(w.engine.suspended());
    EXPECT_TRUE(audio.paused());
    ASSERT_TRUE(pump([&] { return !audio.paused(); }));
    EXPECT_EQ(
        w.log.count("Error showing Ad Unit rewardedVideo: VIDEO_PLAYER_ERROR - Simulated playback failure"),
        1);
}

TEST_F(SimulatedAdsTest, SwitchedOffThereIsNoNetworkAndEveryVideoIsNotReady) {
    SimulatedAdSettings s = fast();
    s.enabled = false;
    start(s);
    // With no service registered, the managers have no network to ask and fall back to the
    // not-ready text.
    EXPECT_EQ(w.engine.service<DisplayAdsSdk>(), nullptr);
    EXPECT_EQ(w.engine.service<VideoAdsSdk>(), nullptr);
    w.run_for(0.5);
    plexa->ShowRewardedVideo2();
    EXPECT_EQ(label->text, "AD NOT READY!");
    admob->ShowBanner();
    // The object is missing altogether, not just hidden, because no banner was ever created.
    EXPECT_EQ(w.find("AdBanner"), nullptr);
}

TEST_F(SimulatedAdsTest, BannerAppearsAtTheBottomWhenLoadedAndHidesAndShowsWithoutANewRequest) {
    start();
    admob->ShowBanner();
    EXPECT_FALSE(active("AdBanner"));
    ASSERT_TRUE(pump([&] { return active("AdBanner"); }));
    admob->HideBanner();
    EXPECT_FALSE(active("AdBanner"));
    admob->ShowBanner();
    EXPECT_TRUE(active("AdBanner"));
    // Showing it again reuses the loaded banner; a new request would have logged this line twice.
    EXPECT_EQ(w.log.count("Loading banner ad."), 1);
}

}  // namespace
}  // namespace pc
