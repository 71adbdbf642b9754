/*
 * Drives a GameplayManager through fuel burn, double fuel, pausing, mission outcomes and leaving
 * the scene. A test calls the manager or sets scene state, advances simulated time with step or
 * run_for, then reads panels, labels, sounds and stored values. Tests on the fixture get a world
 * that has already begun; the others build their own, either to prepare it before begin() or to
 * start afresh for each case. Delays are checked by looking shortly before and shortly after the
 * moment they end.
 */
#include "gameplay/gameplay_manager.hpp"

#include "ads/plexa_ads_manager.hpp"
#include "ads/reward_dispatch.hpp"
#include "missions/mission_selection_handler.hpp"
#include "platform/prefs.hpp"
#include "support/gameplay_world.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace pc::test {
namespace {

struct GameplayManagerTest : ::testing::Test {
    GameplayWorld g;
    // Declared after g because members are initialised in that order and this reference is read
    // from g.
    GameplayManager& gm = *g.gm;

    void SetUp() override { g.begin(); }
    [[nodiscard]] std::string fuel_label() const { return gm.FuelRemainingTextPercentage->text; }
    // Running and stopped are not opposites: a bike without control but with drag 0 is neither, so
    // a test passes only if control and drag changed together.
    [[nodiscard]] bool bike_running() const { return g.bike->player_control && g.bike_body->drag == 0.0f; }
    [[nodiscard]] bool bike_stopped() const { return !g.bike->player_control && g.bike_body->drag == 9.0f; }
};

TEST(GameplayManager, StartOfPlayRunsTimeShowsTheCityAndTheCash) {
    GameplayWorld fresh;
    // Set before begin(), so that start of play has a stopped clock to restart and a balance to
    // show. A negative balance is shown as it is.
    fresh.w.prefs().set_int("Cash", -40);
    fresh.w.engine.time().set_time_scale(0);
    fresh.begin();
    EXPECT_FLOAT_EQ(fresh.w.engine.time().time_scale(), 1.0f);
    EXPECT_TRUE(fresh.active("Envirnment"));
    EXPECT_EQ(fresh.gm->CashText[0]->text, "-40");
    EXPECT_EQ(fresh.gm->CashText[1]->text, "-40");
}

TEST_F(GameplayManagerTest, ThirtySecondsOfFreeRidingLeaveThreeQuartersOfTheGauge) {
    gm.FuelTime = 120;
    // Steps of 0.25 s are exact in binary, so 120 of them bring 120 down to 90 without rounding
    // error, and 90 of 120 is 75 percent.
    g.w.run_for(30.0, 0.25);
    EXPECT_FLOAT_EQ(gm.FuelTime, 90.0f);
    EXPECT_NEAR(gm.FuelImageFillBar->fill_amount(), 0.75f, 0.001f);
    EXPECT_EQ(fuel_label(), "75%");
}

TEST(GameplayManager, FuelStandsStillWhileAnythingBlocksFreeRiding) {
    struct Case {
        const char* what;
        std::function<void(GameplayWorld&)> block;
    };
    const Case cases[] = {
        {"mission running", [](GameplayWorld& w) { w.missions->IsInMission = true; }},
        {"paused panel", [](GameplayWorld& w) { w.gm->GamePausedPanel->set_active(true); }},
        {"fuel panel", [](GameplayWorld& w) { w.gm->FuelPanel->set_active(true); }},
        {"mission info panel", [](GameplayWorld& w) { w.gm->MissionInfoPanel->set_active(true); }},
        {"mission failed panel", [](GameplayWorld& w) { w.gm->MissionFailedPanel->set_active(true); }},
        {"mission complete panel", [](GameplayWorld& w) { w.gm->MissionCompletePanel->set_active(true); }},
        {"mission complete popup", [](GameplayWorld& w) { w.gm->MissionCompletePopup->set_active(true); }},
        {"mission failed popup", [](GameplayWorld& w) { w.gm->MissionFailedPopup->set_active(true); }},
        {"zone fired",
         [](GameplayWorld& w) {
             GameObject& z = w.w.spawn("Zone");
             auto& zone = z.add_component<MissionSelectionHandler>();
             w.w.run_for(0.6);  // past the re-arm of its first enabling
             zone.IsMissionPopupEnabled = true;
         }},
    };
    for (const Case& c : cases) {
        GameplayWorld w;
        w.begin();
        c.block(w);
        // One step passes with the block in place before the reading, so the comparison covers
        // just the five seconds after it.
        w.w.step();
        const float before = w.gm->FuelTime;
        w.w.run_for(5.0);
        EXPECT_FLOAT_EQ(w.gm->FuelTime, before) << c.what;
    }
}

TEST_F(GameplayManagerTest, APopupUnderAHiddenParentDoesNotStopTheBurn) {
    GameObject& hidden = g.panel("HiddenCanvas");
    // set_active sets the popup's own flag, but under a hidden parent it is not shown. The burn
    // must therefore go by the whole hierarchy: one second takes 120 to about 119.
    gm.MissionCompletePopup->set_parent(&hidden);
    gm.MissionCompletePopup->set_active(true);
    g.w.run_for(1.0, 0.02);
    EXPECT_NEAR(gm.FuelTime, 119.0f, 0.05f);
}

TEST_F(GameplayManagerTest, RunningOutOfFuelStopsTheBikeAndContinuingRefillsIt) {
    // Less than one step of fuel is left, so a single step empties it. The gauge is refilled at
    // that moment, not on continuing, and the open fuel panel then holds it at 120.
    gm.FuelTime = 0.01f;
    g.w.step();
    EXPECT_TRUE(g.active("FuelPanel"));
    EXPECT_FALSE(g.active("GameControls"));
    EXPECT_TRUE(bike_stopped());
    EXPECT_FLOAT_EQ(gm.FuelTime, 120.0f);
    g.w.run_for(3.0);
    EXPECT_FLOAT_EQ(gm.FuelTime, 120.0f);

    gm.FuelRefilledContinue();
    EXPECT_EQ(g.played("click"), 1);
    EXPECT_TRUE(bike_running());
    EXPECT_TRUE(g.active("GameControls"));
    EXPECT_FALSE(g.active("FuelPanel"));
    g.w.step();
    EXPECT_LT(gm.FuelImageFillBar->fill_amount(), 1.0f);
    // With a step of 0.02 s, 119.98 of 120 is left, or 99.98 percent; a label of 99 means the
    // fraction is cut off, not rounded.
    EXPECT_EQ(fuel_label(), "99%");
}

TEST_F(GameplayManagerTest, DoubleFuelDrainsForTwoMinutesBeforeTheNormalGaugeMoves) {
    // Ten seconds burn first, so the 100% on the normal label shows that the grant refills that
    // gauge too.
    g.w.run_for(10.0, 0.02);
    gm.GiveDoubleFuel();
    EXPECT_EQ(gm.FuelRemainingTextPercentage->text, "100%");
    EXPECT_EQ(gm.DoubleFuelRemainingTextPercentage->text, "100%");
    EXPECT_FALSE(g.active("WatchVideoImage"));
    EXPECT_TRUE(g.active("PercentageGroup"));
    EXPECT_FALSE(g.active("DoubleRewardButton"));
    EXPECT_TRUE(g.active("doublePanel"));

    g.w.run_for(60.0, 0.25);
    EXPECT_FLOAT_EQ(gm.FuelTime, 120.0f);
    EXPECT_EQ(gm.DoubleFuelRemainingTextPercentage->text, "50%");
    // 60 and 59.75 s leave one quarter-second step of the 120, so the bonus is still active here
    // and ends with the next step. The normal gauge starts to burn after that.
    g.w.run_for(59.75, 0.25);
    EXPECT_TRUE(gm.DoubleFuelActive);
    EXPECT_FLOAT_EQ(gm.FuelTime, 120.0f);

    g.w.run_for(0.25, 0.25);
    EXPECT_FALSE(gm.DoubleFuelActive);
    EXPECT_TRUE(g.active("WatchVideoImage"));
    EXPECT_FALSE(g.active("PercentageGroup"));
    EXPECT_FALSE(g.active("doublePanel"));
    EXPECT_TRUE(g.active("DoubleRewardButton"));
    g.w.run_for(1.0, 0.02);
    EXPECT_NEAR(gm.FuelTime, 119.0f, 0.05f);
}

TEST_F(GameplayManagerTest, DoubleFuelGrantedOnTheFuelPanelLeavesTheBikeStopped) {
    gm.FuelTime = 0.01f;
    g.w.step();
    // The grant neither closes the panel nor frees the bike, and the bonus does not drain while
    // the panel is open: after two seconds it is still 120.
    gm.GiveDoubleFuel();
    g.w.run_for(2.0);
    EXPECT_TRUE(g.active("FuelPanel"));
    EXPECT_TRUE(bike_stopped());
    EXPECT_FLOAT_EQ(gm.DoubleFuelTime, 120.0f);
}

TEST_F(GameplayManagerTest, PausingAndResumingWithinASecondKeepsTimeRunning) {
    gm.PauseResumeGame(true);
    EXPECT_TRUE(g.active("GamePausedPanel"));
    EXPECT_FALSE(g.active("GameControls"));
    EXPECT_TRUE(bike_stopped());
    g.w.run_for(0.5);
    gm.PauseResumeGame(false);
    // Pausing schedules the stop of time for one second later. This wait runs past that moment, so
    // a stop that resuming had not cancelled would show as a time scale of 0.
    g.w.run_for(2.0);
    EXPECT_FLOAT_EQ(g.w.engine.time().time_scale(), 1.0f);
    EXPECT_TRUE(bike_running());
    EXPECT_TRUE(g.active("GameControls"));
    EXPECT_EQ(g.played("click"), 2);
}

TEST_F(GameplayManagerTest, StayingPausedStopsTimeAfterOneSecond) {
    gm.PauseResumeGame(true);
    g.w.run_for(0.9);
    EXPECT_FLOAT_EQ(g.w.engine.time().time_scale(), 1.0f);
    g.w.run_for(0.2);
    EXPECT_FLOAT_EQ(g.w.engine.time().time_scale(), 0.0f);
    gm.PauseResumeGame(false);
    EXPECT_FLOAT_EQ(g.w.engine.time().time_scale(), 1.0f);
}

TEST(GameplayManager, EscapeTogglesPauseFromAnyState) {
    struct Case {
        const char* state;
        const char* panel;
    };
    for (Case c : {Case{"riding", nullptr}, Case{"result shown", "MissionCompletePanel"},
                   Case{"failed shown", "MissionFailedPanel"}, Case{"out of fuel", "FuelPanel"}}) {
        GameplayWorld w;
        w.begin();
        if (c.panel) w.find(c.panel)->set_active(true);
        w.tap("escape");
        EXPECT_TRUE(w.active("GamePausedPanel")) << c.state;
        // Waiting past the one-second delay makes time stand still, so the second tap shows that
        // escape is still handled at time scale 0.
        w.w.run_for(1.5);
        EXPECT_FLOAT_EQ(w.w.engine.time().time_scale(), 0.0f) << c.state;
        w.tap("escape");
        EXPECT_FALSE(w.active("GamePausedPanel")) << c.state;
        EXPECT_FLOAT_EQ(w.w.engine.time().time_scale(), 1.0f) << c.state;
    }
}

TEST_F(GameplayManagerTest, AWonMissionPaysItsWinAmountOnceTwoSecondsAfterThePopup) {
    g.w.prefs().set_int("Cash", 1000);
    g.missions->Missions.push_back({.WinAmount = 750});
    g.missions->IsInMission = true;
    gm.GameCompletedDelay(2);
    EXPECT_FALSE(g.missions->IsInMission);
    EXPECT_TRUE(g.active("MissionCompletePopup"));
    EXPECT_FALSE(g.active("GameControls"));
    EXPECT_TRUE(bike_stopped());
    EXPECT_EQ(g.played("won"), 1);
    // The cash stays at 1000 through 1.9 s; by 2.1 s the panel has replaced the popup and 1000 +
    // 750 is stored.
    g.w.run_for(1.9);
    EXPECT_EQ(g.w.prefs().get_int("Cash", 0), 1000);
    EXPECT_FALSE(g.active("MissionCompletePanel"));
    EXPECT_TRUE(g.active("MissionCompletePopup"));
    g.w.run_for(0.2);
    EXPECT_EQ(g.w.prefs().get_int("Cash", 0), 1750);
    EXPECT_TRUE(g.active("MissionCompletePanel"));
    EXPECT_FALSE(g.active("MissionCompletePopup")) << "the popup is gone when its panel shows";
    EXPECT_EQ(gm.CashText[0]->text, "1750");
    EXPECT_EQ(gm.CashText[1]->text, "1750");
    EXPECT_EQ(g.missions->CashWonText->text, "+750");
    g.w.run_for(5.0);
    EXPECT_EQ(g.w.prefs().get_int("Cash", 0), 1750);
}

TEST_F(GameplayManagerTest, AReportAfterTheMissionEndedPaysNothing) {
    g.w.prefs().set_int("Cash", 100);
    g.missions->Missions.push_back({.WinAmount = 500});
    // IsInMission is false from the start, yet this first report is accepted. What refuses the
    // second is that an outcome has already been reported; it leaves a log line and no payment.
    gm.GameFailedDelay(2);
    gm.GameCompletedDelay(2);
    g.w.run_for(3.0);
    EXPECT_TRUE(g.active("MissionFailedPanel"));
    EXPECT_FALSE(g.active("MissionCompletePanel"));
    EXPECT_EQ(g.w.prefs().get_int("Cash", 0), 100);
    EXPECT_EQ(g.w.log.count("reported after the mission had ended"), 1);
}

TEST_F(GameplayManagerTest, ALostMissionShowsThePopupAtOnceAndThePanelTwoSecondsLater) {
    g.missions->IsInMission = true;
    gm.GameFailedDelay(2);
    EXPECT_FALSE(g.missions->IsInMission);
    EXPECT_TRUE(g.active("MissionFailedPopup"));
    EXPECT_EQ(g.played("lost"), 1);
    g.w.run_for(1.9);
    EXPECT_FALSE(g.active("MissionFailedPanel"));
    EXPECT_TRUE(g.active("MissionFailedPopup"));
    g.w.run_for(0.2);
    EXPECT_TRUE(g.active("MissionFailedPanel"));
    EXPECT_FALSE(g.active("MissionFailedPopup"));
}

TEST_F(GameplayManagerTest, ContinueReturnsToFreeRidingHalfASecondLater) {
    GameObject& target = g.w.spawn("Target");
    g.arrow->target = target;
    gm.GameFailedDelay(2);
    // Runs past the two-second delay, so the failed panel is up before Continue. The half second
    // that Continue takes is then checked at 0.4 and 0.6 s.
    g.w.run_for(2.1);
    gm.Continue();
    EXPECT_TRUE(g.active("FadeInScreen"));
    EXPECT_EQ(g.played("bought"), 1);
    g.w.run_for(0.4);
    EXPECT_TRUE(g.active("MissionFailedPanel"));
    g.w.run_for(0.2);
    EXPECT_FALSE(g.active("MissionFailedPanel"));
    EXPECT_TRUE(g.active("GameControls"));
    EXPECT_TRUE(bike_running());
    EXPECT_FALSE(g.arrow->target);
    EXPECT_TRUE(g.container->active_self());
    // Free riding again: a new mission's outcome counts.
    gm.GameCompletedDelay(2);
    // This report is accepted because Continue cleared the earlier outcome; otherwise it would be
    // refused like the late report tested above.
    EXPECT_TRUE(g.active("MissionCompletePopup"));
}

TEST(GameplayManager, LeavingTheSceneShowsTheLoadingScreenAndSetsTheGarageFlag) {
    struct Case {
        void (GameplayManager::*leave)();
        int open_garage;  // -1: untouched
    };
    for (Case c : {Case{&GameplayManager::RestartGame, -1}, Case{&GameplayManager::GoToMainMenu, 0},
                   Case{&GameplayManager::GoToGarage, 1}}) {
        GameplayWorld w;
        w.begin();
        // The seed of -1 tells an untouched flag from a written 0 or 1, and the default of -2 in
        // the read below would reveal a missing key.
        w.w.prefs().set_int("OpenGarage", -1);
        (w.gm->*c.leave)();
        EXPECT_TRUE(w.active("LoadingScreen"));
        EXPECT_EQ(w.w.prefs().get_int("OpenGarage", -2), c.open_garage);
        EXPECT_EQ(w.played("click"), 1);
    }
}

TEST_F(GameplayManagerTest, RateUsOpensTheStorePageAndRemembersTheClick) {
    gm.RateUs();
    ASSERT_EQ(g.w.app.opened.size(), 1u);
    EXPECT_EQ(g.w.app.opened[0], "https://play.google.com/store/apps/details?id=com.Tolvane.Pellacourt");
    EXPECT_EQ(g.w.prefs().get_int("RateUsClicked", 0), 1);
}

TEST_F(GameplayManagerTest, RateUsRefusesAStoreAddressThatIsNotWeb) {
    gm.StoreAddress = "file:///etc";
    gm.RateUs();
    EXPECT_TRUE(g.w.app.opened.empty());
    EXPECT_EQ(g.w.log.count("is not an http(s) address"), 1);
}

TEST_F(GameplayManagerTest, ResetBikeValuesClearsEveryOnScreenInput) {
    g.bike->forward_input = 1;
    g.bike->reverse_input = 0.5f;
    g.bike->steer_input = -1;
    g.bike->shift_input = true;
    gm.ResetBikeValues();
    EXPECT_EQ(g.bike->forward_input, 0.0f);
    EXPECT_EQ(g.bike->reverse_input, 0.0f);
    EXPECT_EQ(g.bike->steer_input, 0.0f);
    EXPECT_FALSE(g.bike->shift_input);
}

TEST_F(GameplayManagerTest, WatchingTheDoubleFuelVideoAsksForRewardCodeOne) {
    GameObject& ads = g.w.spawn_inactive("PlexaAdsManager");
    auto& videos = ads.add_component<PlexaAdsManager>();
    ads.set_active(true);
    gm.WatchDOubleFuelAd();
    EXPECT_EQ(videos.rewardIndex, 1);
    // Asking for the video grants nothing; the bonus waits until the reward is dispatched.
    EXPECT_FALSE(gm.DoubleFuelActive);
}

TEST_F(GameplayManagerTest, AVideoPaidWithCodeOneGrantsDoubleFuel) {
    // The call names no manager, so the dispatch has to reach the one running in this world.
    EXPECT_TRUE(RewardDispatch::give(kRewardDoubleFuel));
    EXPECT_TRUE(gm.DoubleFuelActive);
    EXPECT_FLOAT_EQ(gm.DoubleFuelTime, 120.0f);
}

}  // namespace
}  // namespace pc::test
