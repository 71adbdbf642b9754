/*
 * Follows a mission from its offer through accept or decline to its end, checking which world
 * objects are on, what the panel shows and when the mission zones come back. The fixture authors
 * one full mission with an object for each list the manager switches. Several steps happen after a
 * delay, so tests run the world to just before and just after the expected moment. The latch
 * checkMission blocks further offers for a while after an answer, independently of the zone
 * container.
 */
#include "missions/mission_manager.hpp"

#include "platform/timeline_player.hpp"
#include "support/gameplay_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

struct MissionManagerTest : ::testing::Test {
    GameplayWorld g;
    MissionManager& mm = *g.missions;
    GameObject* props = nullptr;           // EnableMissionObjects
    GameObject* objective = nullptr;       // EnableObjectsOnMissionStart
    GameObject* preview = nullptr;         // EnableMissionObjectsBeforeMissionStart
    GameObject* hidden_preview = nullptr;  // DisableMissionObjectsBeforeMissionStart
    GameObject* traffic = nullptr;         // DisableObjectsInMissions
    GameObject* car = nullptr;
    GameObject* car_start = nullptr;
    GameObject* target = nullptr;
    TimelinePlayer* timeline = nullptr;

    // Each listed object starts in the state opposite to the one the mission will put it in, so a
    // switch that doesn't happen shows up. The world begins only after the mission list is filled.
    void SetUp() override {
        props = &g.mission_object("Props", false);
        objective = &g.mission_object("Objective", false);
        preview = &g.mission_object("Preview", false);
        hidden_preview = &g.mission_object("HiddenInPreview", true);
        traffic = &g.mission_object("Traffic", true);
        car = &g.mission_object("Car", true);
        car_start = &g.mission_object("CarStart", true);
        target = &g.mission_object("Target", true);
        car_start->transform().set_position({10, 0, 50});
        // The car is turned while CarStart is not, which lets a test tell a position reset from a
        // full transform reset.
        car->transform().set_euler_angles({0, 90, 0});
        GameObject& t = g.w.spawn("MissionTimeline0");
        timeline = &t.add_component<TimelinePlayer>();
        timeline->set_enabled(false);
        // The timeline brings the offer panel up, as the scene's sequences do.
        timeline->add_cue(0.5, "show offer", [this] { g.info_panel->set_active(true); });

        MissionManager::MissionInfo m;
        // Differs from the list index on purpose of the checks: missions are picked by their
        // index, here 1, and not by this number.
        m.MissionNumber = 7;
        m.MissionTitle = "Night Run";
        m.MissionShortDiscription = "Reach the harbour";
        m.MissionDescription = "Ride to the harbour before the lights go out.";
        m.WinAmount = 500;
        m.EnableMissionObjects = {props};
        m.EnableObjectsOnMissionStart = {objective};
        m.EnableMissionObjectsBeforeMissionStart = {preview};
        m.DisableMissionObjectsBeforeMissionStart = {hidden_preview};
        m.DisableObjectsInMissions = {traffic};
        m.ObjectsToReset = {{car, car_start}};
        m.FollowTarget = target;
        m.MissionTimeline = timeline;
        // The empty mission at index 0 moves the real one to 1, so a selected index of 1 can't be
        // confused with the initial 0.
        mm.Missions = {MissionManager::MissionInfo{}, m};
        g.begin();
    }

    struct Lists {
        bool props, objective, preview, hidden_preview, traffic;
    };
    // The phase text is added to each failure, because the same helper checks several moments of a
    // mission.
    void expect_lists(Lists want, const char* phase) {
        EXPECT_EQ(props->active_self(), want.props) << phase;
        EXPECT_EQ(objective->active_self(), want.objective) << phase;
        EXPECT_EQ(preview->active_self(), want.preview) << phase;
        EXPECT_EQ(hidden_preview->active_self(), want.hidden_preview) << phase;
        EXPECT_EQ(traffic->active_self(), want.traffic) << phase;
    }
    // One second is enough for the timeline cue at 0.5 to raise the panel, and 0.6 seconds covers
    // the half-second delay between accepting and starting. On return the mission has been running
    // for about 0.1 seconds.
    void offer_and_accept() {
        ASSERT_TRUE(mm.PlayerEnterInMissionSelection(1));
        g.w.run_for(1.0);
        mm.AcceptMission();
        g.w.run_for(0.6);
    }
    // Must be called before the offer, since the offer is what loads the time left.
    void make_timed(float seconds) {
        mm.Missions[1].IsTimeLimited = true;
        mm.Missions[1].MissionTime = seconds;
    }
};

TEST_F(MissionManagerTest, SceneStartArmsTheZones) {
    EXPECT_TRUE(g.container->active_self());
    EXPECT_EQ(mm.gameManager.get(), g.gm);
}

TEST_F(MissionManagerTest, AnOfferPreparesThePreviewAndFillsThePanel) {
    EXPECT_TRUE(mm.PlayerEnterInMissionSelection(1));
    EXPECT_TRUE(mm.checkMission);
    EXPECT_FALSE(g.container->active_self());
    EXPECT_EQ(mm.MissionSelected, 1);
    expect_lists(
        {.props = true, .objective = false, .preview = true, .hidden_preview = false, .traffic = false},
        "offer");
    EXPECT_EQ(mm.MissionTitleText->text, "Night Run");
    EXPECT_EQ(mm.MissionDescriptionText->text, "Ride to the harbour before the lights go out.");
    EXPECT_EQ(mm.WinAmountText->text, "500");
    EXPECT_TRUE(timeline->enabled());
    // The cue at 0.5 has raised the panel by now, but the camera sound comes only between 1.1 and
    // 1.3 seconds after the offer.
    g.w.run_for(1.1);
    EXPECT_TRUE(g.info_panel->active_self());
    EXPECT_EQ(g.played("camera"), 0);
    g.w.run_for(0.2);
    EXPECT_EQ(g.played("camera"), 1);
}

TEST_F(MissionManagerTest, ResetObjectsMovePositionOnlyAndKeepTheirRotation) {
    mm.PlayerEnterInMissionSelection(1);
    const Vec3 p = car->transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4f);
    EXPECT_NEAR(p.z, 50, 1e-4f);
    // CarStart has a yaw of 0, so the remaining 90 proves that only the position was copied.
    EXPECT_NEAR(car->transform().euler_angles().y, 90, 1e-3f);
}

TEST_F(MissionManagerTest, AnOfferWhileTheLatchIsSetChangesNothing) {
    mm.PlayerEnterInMissionSelection(1);
    mm.DeclineMission();
    // The latch still holds 3.9 seconds after the decline and is free at 4.1.
    g.w.run_for(3.9);
    // Gives a known state: a refused offer that still ran its preparation would turn props on
    // again.
    props->set_active(false);
    EXPECT_FALSE(mm.PlayerEnterInMissionSelection(0));
    EXPECT_FALSE(mm.PlayerEnterInMissionSelection(1));
    EXPECT_EQ(mm.MissionSelected, 1);
    EXPECT_FALSE(props->active_self());
    g.w.run_for(0.2);
    EXPECT_FALSE(mm.checkMission);
    EXPECT_TRUE(mm.PlayerEnterInMissionSelection(1));
}

TEST_F(MissionManagerTest, AZoneNumberOutsideTheListIsIgnoredWithAWarning) {
    // Covers a negative index, the first one past the end and one far outside. None of them may
    // set the latch or hide the zones, and each logs its own warning.
    for (int index : {-1, 2, 99}) {
        EXPECT_FALSE(mm.PlayerEnterInMissionSelection(index)) << index;
        EXPECT_FALSE(mm.checkMission) << index;
        EXPECT_TRUE(g.container->active_self()) << index;
        EXPECT_EQ(mm.MissionSelected, 0) << index;
    }
    EXPECT_EQ(g.w.log.count(LogLevel::Warning, "only 2 are authored"), 3);
}

TEST_F(MissionManagerTest, AcceptStartsTheMissionHalfASecondLater) {
    GameObject& old_target = g.w.spawn("OldTarget");
    g.arrow->target = old_target;
    mm.PlayerEnterInMissionSelection(1);
    // Takes control away from the player first, so the later check proves that the start of the
    // mission gives it back.
    g.vehicles->StopBike();
    g.w.run_for(1.0);
    mm.AcceptMission();
    EXPECT_FALSE(timeline->enabled());
    EXPECT_TRUE(g.active("FadeInScreen"));
    EXPECT_FALSE(g.info_panel->active_self());
    EXPECT_EQ(g.played("start"), 1);
    // The start is bracketed: nothing yet at 0.45 seconds, running at 0.55.
    g.w.run_for(0.45);
    EXPECT_FALSE(mm.IsInMission);
    EXPECT_FALSE(objective->active_self());
    g.w.run_for(0.1);
    EXPECT_TRUE(mm.IsInMission);
    // Props stay on from the offer and traffic stays off, while the preview objects are swapped
    // back and the objective appears.
    expect_lists(
        {.props = true, .objective = true, .preview = false, .hidden_preview = true, .traffic = false},
        "running");
    EXPECT_EQ(mm.MissionShortDiscription->text, "Reach the harbour");
    EXPECT_EQ(g.arrow->target.get(), target);
    EXPECT_TRUE(g.bike->player_control);
    EXPECT_FALSE(g.container->active_self());
    EXPECT_TRUE(mm.checkMission);
    // Brings the time since accepting to about 4.05 seconds, by which point the latch is released
    // although the mission still runs.
    g.w.run_for(3.5);
    EXPECT_FALSE(mm.checkMission);
}

TEST_F(MissionManagerTest, AMissionWithoutFollowTargetLeavesTheArrowAlone) {
    GameObject& old_target = g.w.spawn("OldTarget");
    g.arrow->target = old_target;
    mm.Missions[1].FollowTarget = nullptr;
    offer_and_accept();
    // A mission without a target of its own must keep the earlier target instead of clearing it.
    EXPECT_EQ(g.arrow->target.get(), &old_target);
}

TEST_F(MissionManagerTest, DeclineRestoresTheWorldAndReArmsTheZonesLater) {
    mm.PlayerEnterInMissionSelection(1);
    g.vehicles->StopBike();
    g.w.run_for(1.0);
    mm.DeclineMission();
    EXPECT_FALSE(timeline->enabled());
    EXPECT_EQ(g.played("click"), 1);
    EXPECT_TRUE(g.bike->player_control);
    EXPECT_FALSE(g.info_panel->active_self());
    expect_lists(
        {.props = false, .objective = false, .preview = false, .hidden_preview = true, .traffic = true},
        "declined");
    // The zones return about eight seconds after a decline, well after the latch is released at
    // about four.
    g.w.run_for(7.9);
    EXPECT_FALSE(g.container->active_self());
    g.w.run_for(0.2);
    EXPECT_TRUE(g.container->active_self());
}

TEST_F(MissionManagerTest, MissionOverRestoresTheWorldAndTheZonesAtOnce) {
    offer_and_accept();
    mm.MissionOver();
    // Checked without stepping a frame, so the world must be restored inside the call. The zones
    // are back at once too, unlike after a decline.
    expect_lists(
        {.props = false, .objective = false, .preview = false, .hidden_preview = true, .traffic = true},
        "over");
    EXPECT_TRUE(g.container->active_self());
    EXPECT_FALSE(mm.IsInMission);
}

TEST_F(MissionManagerTest, CountdownShowsMinutesAndSecondsAndFailsAtZero) {
    make_timed(65.3f);
    mm.PlayerEnterInMissionSelection(1);
    EXPECT_FLOAT_EQ(mm.MissionTimeLeft, 65.3f);
    mm.AcceptMission();
    // The mission starts about 0.5 seconds into this, leaving about 65.2 seconds. The next runs
    // bring that to 9.7 and then 0.1, where the mission must still be going, and the final 0.3
    // seconds would overshoot, so the time is held at 0.
    g.w.run_for(0.6);
    ASSERT_TRUE(mm.IsInMission);
    EXPECT_EQ(mm.TimmerText->text, "01:05");
    g.w.run_for(55.5, 0.05);
    EXPECT_EQ(mm.TimmerText->text, "00:09");
    g.w.run_for(9.6, 0.05);
    EXPECT_TRUE(mm.IsInMission);
    g.w.run_for(0.3, 0.05);
    EXPECT_EQ(mm.TimmerText->text, "00:00");
    EXPECT_FLOAT_EQ(mm.MissionTimeLeft, 0.0f);
    EXPECT_FALSE(mm.IsInMission);
    EXPECT_TRUE(g.active("MissionFailedPopup"));
    EXPECT_EQ(g.played("lost"), 1);
    // The popup comes first and the panel within about two seconds. The sound count stays at one,
    // so the failure isn't triggered again while the time left is 0.
    g.w.run_for(2.1);
    EXPECT_TRUE(g.active("MissionFailedPanel"));
    EXPECT_EQ(g.played("lost"), 1);
}

TEST_F(MissionManagerTest, CountdownStandsStillWhilePaused) {
    make_timed(30);
    offer_and_accept();
    const float left = mm.MissionTimeLeft;
    g.gm->PauseResumeGame(true);
    g.w.run_for(0.5);  // time still runs here, the countdown does not
    EXPECT_FLOAT_EQ(mm.MissionTimeLeft, left);
    g.w.run_for(10);
    EXPECT_FLOAT_EQ(mm.MissionTimeLeft, left);
    g.gm->PauseResumeGame(false);
    // Four frames of 0.25 seconds must take off one second, so the countdown resumes from where it
    // stopped without catching up on the pause.
    g.w.run_for(1.0, 0.25);
    EXPECT_NEAR(mm.MissionTimeLeft, left - 1.0f, 1e-3f);
}

TEST_F(MissionManagerTest, MissionsWithoutAUsableCountdownNeverWriteTheTimer) {
    struct Case {
        bool timed;
        float seconds;
    };
    for (Case c : {Case{false, 30}, Case{true, 0}, Case{true, -5}}) {
        // Each case gets a world of its own, so no timer text or mission state carries over.
        GameplayWorld w;
        w.missions->Missions.push_back({.IsTimeLimited = c.timed, .MissionTime = c.seconds});
        w.begin();
        w.missions->TimmerText->text = "untouched";
        w.missions->PlayerEnterInMissionSelection(0);
        w.missions->AcceptMission();
        // Longer than the 30 seconds of the first case, so a countdown that ran in spite of the
        // flag would have ended the mission.
        w.w.run_for(40, 0.1);
        EXPECT_TRUE(w.missions->IsInMission) << c.timed << " " << c.seconds;
        EXPECT_EQ(w.missions->TimmerText->text, "untouched") << c.timed << " " << c.seconds;
    }
}

TEST(MissionManagerTimer, FormatsWholeMinutesAndSeconds) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Seconds are cut, so 59.99 reads 00:59. Minutes run on past two digits with no hours field:
    // 6000 seconds gives 100:00.
    for (Case c : {Case{65.3f, "01:05"}, Case{9.9f, "00:09"}, Case{0, "00:00"}, Case{59.99f, "00:59"},
                   Case{60, "01:00"}, Case{6000, "100:00"}}) {
        EXPECT_EQ(MissionManager::timer_text(c.seconds), c.text) << c.seconds;
    }
}

TEST_F(MissionManagerTest, GiveCashAddsTheWinAmountAndShowsIt) {
    g.w.prefs().set_int("Cash", 1000);
    mm.Missions[1].WinAmount = 750;
    // GiveCash takes no index and pays for the selected mission, so the offer has to come first.
    mm.PlayerEnterInMissionSelection(1);
    mm.GiveCash();
    EXPECT_EQ(g.w.prefs().get_int("Cash", 0), 1750);
    // The label shows the amount won, not the new balance of 1750.
    EXPECT_EQ(mm.CashWonText->text, "+750");
}

TEST_F(MissionManagerTest, AnEmptyListEntryIsSkippedWithAWarning) {
    // The empty entry stands before props, so the check that props is on proves the rest of the
    // list is still handled.
    mm.Missions[1].EnableMissionObjects = {nullptr, props};
    EXPECT_TRUE(mm.PlayerEnterInMissionSelection(1));
    EXPECT_TRUE(props->active_self());
    EXPECT_EQ(g.w.log.count(LogLevel::Warning, "empty entry in EnableMissionObjects"), 1);
}

}  // namespace
}  // namespace pc::test
