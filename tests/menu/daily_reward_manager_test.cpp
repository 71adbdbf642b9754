/*
 * Runs the daily reward chest against a wall clock that the tests set by hand, so waits of hours
 * pass in one frame. The chest keeps its state in two prefs: LastChestOpen, the tick count of the
 * last claim, and ChestsOpened, the index of the current day. Each frame compares the clock with
 * the first and updates the item of the second, and a claim pays cash, moves the day on and stores
 * the new time. DailyRewardTest builds a full menu around the chest, while ChestRun starts a bare
 * chest on given stored values to check restarts and repairs.
 */
#include "menu/daily_reward_manager.hpp"

#include "menu/mainmenu_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/prefs.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "support/menu_fixture.hpp"
#include "support/settable_wall_clock.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

// A day item as the scene authors it: button on the root, children 3..6 caption, amount,
// status and picture.
ObjectTemplate day_template() {
    return ObjectTemplate("Day", [](GameObject& root) {
        root.add_component<Button>();
        // These three only fill child places 0 to 2. The items are read by child index, so adding
        // or reordering children here would shift the caption, amount, status and picture.
        for (const char* n : {"Frame", "Inner", "Ribbon"}) root.scene().create(n, &root);
        for (const char* n : {"DayInfo", "RewardAmount", "Status"})
            root.scene().create(n, &root).add_component<Text>();
        root.scene().create("RewardImage", &root).add_component<Image>();
    });
}

struct DailyRewardTest : ::testing::Test {
    MenuWorld mw;
    TestWorld& w = mw.w;
    SettableWallClock clock;
    Ref<GameObject> container, panel;
    Ref<Text> main_timer, menu_cash;
    Ref<Daily_Reward_Manager> chest;

    // The clock has to be installed before build() starts the chest, because the first start
    // stores the current time.
    void SetUp() override { w.engine.set_service<WallClock>(&clock); }

    // Takes one amount per day and returns after the chest's first frame. Prefs and clock settings
    // that the start should see must be made before the call.
    Daily_Reward_Manager& build(std::vector<int> amounts, float ms_to_wait = 5000, bool click_sound = true) {
        menu_cash = w.spawn("CashText0").add_component<Text>();
        GameObject& menu = w.spawn_inactive("MainmenuManager");
        menu.add_component<MainmenuManager>().CashText = {menu_cash};
        menu.set_active(true);
        panel = &w.spawn("DailyRewardPanel");
        panel->set_active(false);
        container = &w.spawn("DailyRewardContainer");
        main_timer = w.spawn("mainTimer").add_component<Text>();
        // Kept inactive until its fields are filled, so that the start-up builds the items from a
        // complete TotalReward.
        GameObject& g = w.spawn_inactive("Daily_Reward_Manager");
        g.add_component<AudioSource>();
        auto& d = g.add_component<Daily_Reward_Manager>();
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            DailyRewardInfo day;
            day.DayInfo = "Day " + std::to_string(i + 1);
            day.RewardAmount = amounts[i];
            // Clip names count from 1 while days count from 0, so claiming day 0 plays Collect1.
            day.RewardCollectAudioClip = test_clip("Collect" + std::to_string(i + 1));
            d.TotalReward.push_back(day);
        }
        d.DailyRewardPanel = panel;
        d.DailyRewardContainer = container;
        d.DailyRewardTemplate = day_template();
        d.mainTimer = main_timer;
        d.msToWait = ms_to_wait;
        if (click_sound) d.buttonClickSound = test_clip("ChestClick");
        g.set_active(true);
        chest = d;
        w.step();
        return d;
    }
    GameObject& item(int day) { return *container->child(static_cast<std::size_t>(day)); }
    std::string status(int day) { return item(day).child(5)->get_component<Text>()->text; }
    Button& button(int day) { return *item(day).get_component<Button>(); }
    // Moves the wall clock and lets one frame see it.
    void wait_ms(double ms) {
        clock.advance_ms(ms);
        w.step();
    }
    // The fallback of -1 tells a missing key from a stored day 0.
    int day() { return w.prefs().get_int("ChestsOpened", -1); }
};

TEST(DailyRewardCountdown, ReadsHoursMinutesAndWholeSeconds) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions of a second are cut off, not rounded: 119.6 s is 1 min 59.6 s and reads 01m 59s.
    // Minutes and seconds take two digits, but hours are neither padded nor turned into days, so
    // 360000 s reads 100h.
    for (Case c : {Case{119.6f, " 0h 01m 59s"}, Case{23 * 3600 + 4 * 60 + 5.7f, " 23h 04m 05s"},
                   Case{0.4f, " 0h 00m 00s"}, Case{59.99f, " 0h 00m 59s"}, Case{3600, " 1h 00m 00s"},
                   Case{100 * 3600, " 100h 00m 00s"}})
        EXPECT_EQ(Daily_Reward_Manager::CountdownText(c.seconds), c.text) << c.seconds;
}

TEST_F(DailyRewardTest, TheFirstStartStoresNowAndBuildsOneItemPerDay) {
    build({100, 200, 300});
    EXPECT_EQ(w.prefs().get_string("LastChestOpen", ""), std::to_string(SettableWallClock::kStart));
    ASSERT_EQ(container->child_count(), 3u);
    EXPECT_EQ(item(1).child(3)->get_component<Text>()->text, "Day 2");
    EXPECT_EQ(item(1).child(4)->get_component<Text>()->text, "200");
    // The test clock stands still unless it is advanced, so after the first frame the full 5000 ms
    // are still left.
    EXPECT_EQ(status(0), " 0h 00m 05s");
    EXPECT_EQ(main_timer->text, " 0h 00m 05s");
    EXPECT_EQ(status(1), "COMING SOON");
    EXPECT_EQ(status(2), "COMING SOON");
    EXPECT_FALSE(button(0).interactable);
}

TEST_F(DailyRewardTest, TheChestIsDueJustAfterTheWaitButNotAtExactlyIt) {
    build({100, 200});
    wait_ms(5000);
    // The wait must be exceeded, not just reached. At 5000 ms the countdown shows zero but the
    // button stays off; at 5001 ms it turns on.
    EXPECT_FALSE(button(0).interactable);
    EXPECT_EQ(status(0), " 0h 00m 00s");
    wait_ms(1);
    EXPECT_TRUE(button(0).interactable);
    EXPECT_EQ(status(0), "CLAIM");
    EXPECT_EQ(main_timer->text, "CLAIM");
}

TEST_F(DailyRewardTest, AClockSetBackMakesTheChestDueAtOnce) {
    w.prefs().set_string("LastChestOpen", std::to_string(SettableWallClock::kStart));
    // The stored claim now lies one hour in the future. Taken literally, the 24 hour wait would
    // have 25 hours to go; a negative elapsed time counts as due instead.
    clock.ticks -= 3600 * WallClock::kTicksPerSecond;
    build({100, 200}, 24 * 3600 * 1000.0f);
    w.step();
    EXPECT_TRUE(button(0).interactable);
    EXPECT_EQ(status(0), "CLAIM");
}

TEST_F(DailyRewardTest, ClaimingPaysTheDayAndStartsTheNextWait) {
    mw.set_cash(40);
    build({100, 200, 300});
    wait_ms(5001);
    EXPECT_TRUE(button(0).click());
    EXPECT_EQ(mw.cash(), 140);
    EXPECT_EQ(menu_cash->text, "140");
    EXPECT_EQ(day(), 1);
    // The next wait runs from the moment of the claim, not from when the chest became due, so
    // claiming late does not shorten it.
    EXPECT_EQ(w.prefs().get_string("LastChestOpen", ""), std::to_string(clock.ticks));
    EXPECT_EQ(mw.sounds("Collect1"), 1);
    EXPECT_EQ(status(0), "COLLECTED");
    EXPECT_EQ(status(2), "COMING SOON");
    // The claim marks its own item at once, but the next day's countdown and the button states are
    // refreshed by the following frame.
    w.step();
    EXPECT_EQ(status(1), " 0h 00m 05s");
    EXPECT_FALSE(button(0).interactable);
    EXPECT_FALSE(button(0).click());
    EXPECT_EQ(mw.cash(), 140);
}

TEST_F(DailyRewardTest, ClaimingTheLastOfSevenDaysStartsTheCycleAgain) {
    w.prefs().set_int("ChestsOpened", 6);
    build({1, 2, 3, 4, 5, 6, 700});
    wait_ms(5001);
    EXPECT_EQ(status(5), "COLLECTED");
    EXPECT_EQ(status(6), "CLAIM");
    button(6).click();
    EXPECT_EQ(mw.cash(), 700);
    EXPECT_EQ(day(), 0);
    // The sound belongs to the day just claimed, index 6, although the stored day has already
    // wrapped to 0.
    EXPECT_EQ(mw.sounds("Collect7"), 1);
    w.step();
    EXPECT_EQ(status(0), " 0h 00m 05s");
    for (int i = 1; i < 7; ++i) EXPECT_EQ(status(i), "COMING SOON") << i;
}

// With one day the next index is again 0, so only the renewed claim time keeps the button from
// paying twice.
TEST_F(DailyRewardTest, AOneDayCycleComesBackToTheSameDayAfterEachWait) {
    build({250});
    for (int round = 1; round <= 2; ++round) {
        wait_ms(5001);
        ASSERT_TRUE(button(0).click());
        EXPECT_EQ(mw.cash(), 250 * round);
        EXPECT_EQ(day(), 0);
        // The same item is both claimed and next in line, so a frame is needed before its button
        // reflects the new wait.
        w.step();
        EXPECT_FALSE(button(0).interactable);
    }
}

// One run of the menu with a bare chest of `days` days, started at `stored` (if given).
struct ChestRun {
    MenuWorld mw;
    SettableWallClock clock;
    GameObject* container = nullptr;

    // A null stored_time leaves LastChestOpen unset, which makes this a first start. There is no
    // menu, panel or click sound here, and the days have default contents.
    ChestRun(int days, float ms_to_wait, const char* stored_time, int stored_day = 0) {
        mw.w.engine.set_service<WallClock>(&clock);
        if (stored_time) mw.w.prefs().set_string("LastChestOpen", stored_time);
        mw.w.prefs().set_int("ChestsOpened", stored_day);
        container = &mw.w.spawn("DailyRewardContainer");
        GameObject& g = mw.w.spawn_inactive("Daily_Reward_Manager");
        auto& d = g.add_component<Daily_Reward_Manager>();
        d.TotalReward.resize(static_cast<std::size_t>(days));
        d.DailyRewardContainer = container;
        d.DailyRewardTemplate = day_template();
        d.msToWait = ms_to_wait;
        g.set_active(true);
        mw.w.step(2);
    }
    Button& button(int day) {
        return *container->child(static_cast<std::size_t>(day))->get_component<Button>();
    }
    std::string status(int day) {
        return container->child(static_cast<std::size_t>(day))->child(5)->get_component<Text>()->text;
    }
    // Gives the stored form of a claim made that many milliseconds before the clock's start: 2000
    // ms ago against a 5000 ms wait leaves 3 s.
    static std::string ago(double ms) {
        return std::to_string(SettableWallClock::kStart -
                              static_cast<std::int64_t>(ms * WallClock::kTicksPerMillisecond));
    }
};

// The inner block ends the first world before the second one is built.
TEST(DailyRewardRestart, ADueChestStaysDueAndAWaitResumesFromTheStoredClaim) {
    {
        ChestRun due(1, 5000, ChestRun::ago(10'000).c_str());
        EXPECT_TRUE(due.button(0).interactable);
    }
    ChestRun waiting(1, 5000, ChestRun::ago(2'000).c_str());
    EXPECT_FALSE(waiting.button(0).interactable);
    EXPECT_EQ(waiting.status(0), " 0h 00m 03s");
}

TEST(DailyRewardRepair, AStoredTimeThatIsNotATickCountIsRepairedAndTheDayIsDue) {
    // The whole text must be a non-negative number that fits: trailing letters, a leading space
    // and a value of 23 digits are all refused. The repaired value 0 lies so far back that even a
    // 24 hour wait is over.
    for (const char* bad : {"abc", "-5", "12x", " 42", "99999999999999999999999"}) {
        ChestRun run(2, 24 * 3600 * 1000.0f, bad);
        EXPECT_TRUE(run.button(0).interactable) << bad;
        EXPECT_EQ(run.mw.w.prefs().get_string("LastChestOpen", ""), "0") << bad;
        // Two frames have run by now, so a single warning shows that the repaired value was
        // written back and not just worked around.
        EXPECT_EQ(run.mw.w.log.count(LogLevel::Warning, "is not a tick count"), 1) << bad;
    }
}

TEST(DailyRewardRepair, ADayOutsideTheCycleWrapsIntoItWithAWarning) {
    struct Case {
        int stored, repaired;
    };
    // The day is taken modulo 7 with a non-negative result: 9 gives 2, 7 gives 0 and -1 gives 6,
    // where the plain C++ remainder of -1 would stay -1.
    for (Case c : {Case{9, 2}, Case{-1, 6}, Case{7, 0}}) {
        ChestRun run(7, 5000, nullptr, c.stored);
        EXPECT_EQ(run.mw.w.prefs().get_int("ChestsOpened", -9), c.repaired) << c.stored;
        EXPECT_EQ(run.mw.w.log.count(LogLevel::Warning, "outside the cycle of 7"), 1) << c.stored;
        EXPECT_EQ(run.status(c.repaired), " 0h 00m 05s") << c.stored;
    }
}

TEST_F(DailyRewardTest, ADayChangedUnderTheRunningChestIsWrappedRatherThanCrashing) {
    build({100, 200});
    w.prefs().set_int("ChestsOpened", 5);
    w.step();
    // The day is read again from the prefs while running: 5 modulo 2 is 1, and the wrapped value
    // is stored.
    EXPECT_EQ(day(), 1);
}

TEST_F(DailyRewardTest, OpeningAndClosingThePanelClickWhenASoundIsSet) {
    Daily_Reward_Manager& d = build({100});
    d.OpenDailyReward();
    EXPECT_TRUE(panel->active_self());
    d.CloseDailyReward();
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(mw.sounds("ChestClick"), 2);
    // The sound is optional. Without it the panel must still open, and no further click is
    // counted.
    d.buttonClickSound = nullptr;
    d.OpenDailyReward();
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(mw.sounds("ChestClick"), 2);
    EXPECT_EQ(w.log.count(LogLevel::Warning, ""), 0);
}

}  // namespace
}  // namespace pc::test
