/*
 * Drives PlexaAdsManager through initialise, load, show and reward against a scripted video SDK,
 * with no real ads or sound. The scripted SDK records what the manager asks for, and the tests
 * play the SDK's part by calling the listeners it was handed. A report takes effect on the game
 * thread at the next frame, so a test reports, steps the world, and then looks at the payments,
 * the log, the label and the audio pause. Calls to ShowRewardedVideo2 act at once and need no
 * step.
 */
#include "ads/plexa_ads_manager.hpp"

#include "platform/ui/text.hpp"
#include "support/recording_audio_pause.hpp"
#include "support/reward_receivers.hpp"
#include "support/scripted_ads.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace pc {
namespace {

using State = VideoAdsShowCompletionState;

// Gives each test a fresh world whose manager has asked for initialisation but has had no answer
// yet. Instance and the reward dispatch are static and outlive a test, so they are cleared by
// hand.
class PlexaAdsManagerTest : public ::testing::Test {
protected:
    PlexaAdsManagerTest() {
        PlexaAdsManager::Instance.reset();
        RewardDispatch::clear_all();
        w.engine.set_service<VideoAdsSdk>(&sdk);
        w.engine.set_service<AudioPause>(&audio);
        receivers = &w.spawn("Receivers").add_component<test::RewardReceivers>();
        // The object is spawned inactive so that notReadyText is set before the manager first
        // wakes; the services are registered earlier for the same reason. Activation and one step
        // then bring it to its single initialisation request.
        GameObject& g = w.spawn_inactive("PlexaAdsManager");
        label = &w.spawn("notReadyText", &g).add_component<Text>();
        manager = &g.add_component<PlexaAdsManager>();
        manager->notReadyText = label;
        g.set_active(true);
        w.step();
    }
    ~PlexaAdsManagerTest() override { RewardDispatch::clear_all(); }

    // Brings the manager to the loaded state from either starting point. With no load listener
    // yet, initialisation is completed first, and the step lets the manager ask for its load,
    // which supplies the listener. Later calls skip that part and just answer the load, so a test
    // can call this once per video.
    void loaded() {
        if (!sdk.load_listener) {
            sdk.init_listener->on_initialization_complete();
            w.step();
        }
        sdk.load_listener->on_ad_loaded(manager->mySurfacingID);
        w.step();
    }
    void initialised_and_loaded() { loaded(); }
    // Start and end are both reported before the one step, so the manager handles them in the same
    // frame, in that order.
    void complete(State state, std::string placement = "rewardedVideo") {
        sdk.show_listener->on_show_start(placement);
        sdk.show_listener->on_show_complete(placement, state);
        w.step();
    }

    test::TestWorld w;
    test::ScriptedVideoAds sdk;
    test::RecordingAudioPause audio;
    test::RewardReceivers* receivers = nullptr;
    Text* label = nullptr;
    PlexaAdsManager* manager = nullptr;
};

TEST_F(PlexaAdsManagerTest, InitialisesWithGameIdAndTestModeThenLoadsThePlacementWhenDone) {
    ASSERT_EQ(sdk.inits.size(), 1u);
    EXPECT_EQ(sdk.inits[0].game_id, manager->GameID);
    EXPECT_EQ(manager->GameID.size(), 7u);
    EXPECT_TRUE(sdk.inits[0].test_mode);
    EXPECT_TRUE(sdk.loads.empty());
    sdk.init_listener->on_initialization_complete();
    EXPECT_TRUE(sdk.loads.empty()) << "handled on the game thread, at the next frame";
    w.step();
    EXPECT_EQ(w.log.count("Plexa Ads Initialization Complete."), 1);
    EXPECT_EQ(sdk.loads, std::vector<std::string>{"rewardedVideo"});
}

TEST_F(PlexaAdsManagerTest, FailuresAreLoggedInTheirFormatsAndNotRetried) {
    sdk.init_listener->on_initialization_failed(VideoAdsInitializationError::Internal, "boom");
    w.step();
    EXPECT_EQ(w.log.count("Plexa Ads Initialization Failed: INTERNAL_ERROR-boom"), 1);
    // A failed initialisation must not lead to a load. The later completion report does, which
    // lets the same test go on to a failed load; the count then staying at one shows there was no
    // retry.
    EXPECT_TRUE(sdk.loads.empty());

    sdk.init_listener->on_initialization_complete();
    w.step();
    sdk.load_listener->on_ad_failed_to_load("rewardedVideo", VideoAdsLoadError::NoFill, "no ads");
    w.step();
    EXPECT_EQ(w.log.count("Error loading Ad Unit rewardedVideo: NO_FILL - no ads"), 1);
    EXPECT_EQ(sdk.loads.size(), 1u);
    EXPECT_FALSE(manager->IsLoaded());
}

TEST_F(PlexaAdsManagerTest, NotReadyTextShowsThenClearsAfterTwoScaledSecondsWithoutALoad) {
    manager->ShowRewardedVideo2();
    EXPECT_EQ(label->text, "AD NOT READY!");
    EXPECT_TRUE(label->game_object().active_self());
    // The checks stand on either side of the two-second limit: 1.95 s is just short of it, and 0.1
    // s more makes 2.05 s.
    w.run_for(1.95);
    EXPECT_EQ(label->text, "AD NOT READY!");
    w.run_for(0.1);
    EXPECT_EQ(label->text, "");
    EXPECT_FALSE(label->game_object().active_self()) << "the notice's face stays up empty";
    EXPECT_TRUE(sdk.loads.empty());
    EXPECT_TRUE(sdk.shows.empty());
}

TEST_F(PlexaAdsManagerTest, NotReadyTextStaysWhileTheTimeScaleIsZero) {
    w.engine.time().set_time_scale(0);
    manager->ShowRewardedVideo2();
    // Five seconds pass with game time stopped, so none of them count towards the two; the full
    // wait is still to run once the scale is 1 again.
    w.run_for(5);
    EXPECT_EQ(label->text, "AD NOT READY!");
    w.engine.time().set_time_scale(1);
    w.run_for(2.05);
    EXPECT_EQ(label->text, "");
}

TEST_F(PlexaAdsManagerTest, TwoPressesASecondApartClearTheTextTwoSecondsAfterTheFirst) {
    manager->ShowRewardedVideo2();
    w.run_for(1);
    manager->ShowRewardedVideo2();
    w.run_for(1.05);
    EXPECT_EQ(label->text, "");
    // At 2.05 s the first press's routine has cleared the text. The second press came at 1 s, so
    // its routine ends at 3 s; the marker makes that second clearing visible at 3.05 s.
    label->text = "marker";
    w.run_for(1.0);
    EXPECT_EQ(label->text, "") << "the second routine clears it at its own end";
}

TEST_F(PlexaAdsManagerTest, ShowPausesAudioFirstThenShowsThePlacementAndIsNoLongerLoaded) {
    initialised_and_loaded();
    bool paused_at_show = false;
    // Sampled inside the SDK's show call, because a check afterwards could not tell whether the
    // pause came before or after the show.
    sdk.on_show = [&] { paused_at_show = audio.paused(); };
    manager->ShowRewardedVideo2();
    EXPECT_TRUE(paused_at_show);
    EXPECT_EQ(sdk.shows, std::vector<std::string>{"rewardedVideo"});
    EXPECT_FALSE(manager->IsLoaded());
    manager->ShowRewardedVideo2();
    EXPECT_EQ(sdk.shows.size(), 1u);
    EXPECT_EQ(label->text, "AD NOT READY!");
}

TEST_F(PlexaAdsManagerTest, CompletedVideoLogsPaysItsCodeLoadsTheNextAndLiftsTheAudioPause) {
    initialised_and_loaded();
    manager->rewardIndex = kRewardDoubleFuel;
    manager->ShowRewardedVideo2();
    // Counted after the show call, so the two further loads can come only from the start and
    // completion reports.
    std::size_t loads = sdk.loads.size();
    complete(State::Completed);
    EXPECT_EQ(w.log.count("Plexa Ads Rewarded Ad Completed"), 1);
    EXPECT_EQ(receivers->paid, std::vector<int>{kRewardDoubleFuel});
    EXPECT_EQ(sdk.loads.size(), loads + 2) << "one at show start, one after the reward";
    EXPECT_FALSE(audio.paused());
}

TEST_F(PlexaAdsManagerTest, RewardFollowsTheCodeTable) {
    struct Case {
        int code;
        std::vector<int> paid;
    };
    // Codes 1 to 3 pay themselves, while 0 and 7 lie outside the table and pay nothing. Payments
    // and log are cleared each round so that the counts belong to one code.
    for (const Case& k : {Case{0, {}}, Case{1, {1}}, Case{2, {2}}, Case{3, {3}}, Case{7, {}}}) {
        SCOPED_TRACE(k.code);
        receivers->paid.clear();
        w.log.clear();
        if (!manager->IsLoaded()) loaded();
        manager->rewardIndex = k.code;
        manager->ShowRewardedVideo2();
        complete(State::Completed);
        EXPECT_EQ(receivers->paid, k.paid);
        EXPECT_EQ(w.log.count("Plexa Ads Rewarded Ad Completed"), 1) << "logged for every code";
    }
}

TEST_F(PlexaAdsManagerTest, CodeRepeatsOnLaterVideosWithoutBeingSetAgain) {
    for (int code : {kRewardUnlockBike, kRewardMenuCash}) {
        SCOPED_TRACE(code);
        receivers->paid.clear();
        // Set once for two videos: paying must leave the code as it was, so the second video pays
        // the same again.
        manager->rewardIndex = code;
        for (int i = 0; i < 2; ++i) {
            loaded();
            manager->ShowRewardedVideo2();
            complete(State::Completed);
        }
        EXPECT_EQ(receivers->paid, (std::vector<int>{code, code}));
        EXPECT_EQ(manager->rewardIndex, code);
    }
}

TEST_F(PlexaAdsManagerTest, SkippedOrUnknownEndPaysNothingButLiftsTheAudioPause) {
    for (State s : {State::Skipped, State::Unknown}) {
        SCOPED_TRACE(state_name(s));
        loaded();
        manager->rewardIndex = kRewardMenuCash;
        manager->ShowRewardedVideo2();
        complete(s);
        EXPECT_TRUE(receivers->paid.empty());
        EXPECT_EQ(w.log.count("Plexa Ads Rewarded Ad Completed"), 0);
        EXPECT_FALSE(audio.paused());
    }
}

TEST_F(PlexaAdsManagerTest, AfterASkipTheNextPressShowsTheVideoLoadedWhenTheSkippedOneStarted) {
    initialised_and_loaded();
    manager->ShowRewardedVideo2();
    sdk.show_listener->on_show_start("rewardedVideo");
    w.step();
    // The load listener already exists here, so this only answers the pending load and does not
    // initialise again. The skip that follows must not discard the loaded video.
    loaded();  // the load asked for at show start answers
    sdk.show_listener->on_show_complete("rewardedVideo", State::Skipped);
    w.step();
    manager->ShowRewardedVideo2();
    EXPECT_EQ(sdk.shows.size(), 2u);
    EXPECT_NE(label->text, "AD NOT READY!");
}

TEST_F(PlexaAdsManagerTest, CompletionForAnotherPlacementPaysNothing) {
    initialised_and_loaded();
    manager->rewardIndex = kRewardDoubleFuel;
    manager->ShowRewardedVideo2();
    sdk.show_listener->on_show_complete("interstitial", State::Completed);
    // Differs from the real placement only in its capital R, so the comparison has to be
    // case-sensitive.
    sdk.show_listener->on_show_complete("RewardedVideo", State::Completed);
    w.step();
    EXPECT_TRUE(receivers->paid.empty());
}

TEST_F(PlexaAdsManagerTest, ACompletionReportedTwicePaysOnce) {
    initialised_and_loaded();
    manager->rewardIndex = kRewardMenuCash;
    manager->ShowRewardedVideo2();
    // Both reports are queued before the step, so the second must be ignored even when it is
    // handled in the same frame as the first.
    sdk.show_listener->on_show_complete("rewardedVideo", State::Completed);
    sdk.show_listener->on_show_complete("rewardedVideo", State::Completed);
    w.step();
    EXPECT_EQ(receivers->paid, std::vector<int>{kRewardMenuCash});
}

TEST_F(PlexaAdsManagerTest, ShowFailureLogsPaysNothingLoadsNothingAndLiftsTheAudioPause) {
    initialised_and_loaded();
    std::size_t loads = sdk.loads.size();
    manager->rewardIndex = kRewardDoubleFuel;
    manager->ShowRewardedVideo2();
    // No start is reported before the failure, so the load that a start would trigger does not
    // happen and the count stays unchanged.
    sdk.show_listener->on_show_failure("rewardedVideo", VideoAdsShowError::VideoPlayerError, "decoder");
    w.step();
    EXPECT_EQ(w.log.count("Error showing Ad Unit rewardedVideo: VIDEO_PLAYER_ERROR - decoder"), 1);
    EXPECT_TRUE(receivers->paid.empty());
    EXPECT_EQ(sdk.loads.size(), loads);
    EXPECT_FALSE(audio.paused());
}

TEST_F(PlexaAdsManagerTest, ReportsFromAnotherThreadAreHandledOnTheGameThreadAtTheNextFrame) {
    initialised_and_loaded();
    manager->rewardIndex = kRewardDoubleFuel;
    manager->ShowRewardedVideo2();
    auto listener = sdk.show_listener;
    std::thread network([listener] {
        listener->on_show_start("rewardedVideo");
        listener->on_show_complete("rewardedVideo", State::Completed);
    });
    // Joining first guarantees that both reports have been made, so the empty payment list below
    // proves they are waiting for the frame and not merely late.
    network.join();
    EXPECT_TRUE(receivers->paid.empty());
    w.step();
    EXPECT_EQ(receivers->paid, std::vector<int>{kRewardDoubleFuel});
}

TEST_F(PlexaAdsManagerTest, ALaterCopyRemovesItsObjectButInitialisesOnceMore) {
    GameObject& copy = w.spawn("PlexaAdsManager");
    copy.add_component<PlexaAdsManager>();
    w.step();
    // The first manager stays the instance and the only one in the scene, yet the second
    // initialisation request shows that the copy still reached the SDK.
    EXPECT_EQ(PlexaAdsManager::Instance.get(), manager);
    EXPECT_EQ(w.engine.find_objects_of_type<PlexaAdsManager>().size(), 1u);
    EXPECT_EQ(sdk.inits.size(), 2u);
}

}  // namespace
}  // namespace pc
