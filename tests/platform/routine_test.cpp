/*
 * Tests coroutine routines that a component starts and the engine resumes as frames go by. Runner
 * has routines for several kinds of wait, which write to one log; its late_update writes there
 * too, so the log shows where in the frame a resume falls. A Guard inside a routine shows when the
 * coroutine frame is destroyed, which is how the tests see that stopping a routine runs its
 * cleanup.
 */
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

// Marks its slot when the routine frame that owns it is destroyed.
struct Guard {
    // The bool must outlive the routine, because it is written when the coroutine frame is
    // destroyed, which may be as late as world teardown.
    bool* released;
    ~Guard() { *released = true; }
};

class Runner final : public Component {
public:
    std::vector<std::string> log;

    Routine frames() {
        log.push_back("begin");
        co_await next_frame();
        log.push_back("frame1");
        co_await next_frame();
        log.push_back("frame2");
    }
    Routine scaled(double s) {
        co_await wait_seconds(s);
        log.push_back("scaled");
    }
    Routine real(double s) {
        co_await wait_real_seconds(s);
        log.push_back("real");
    }
    // The coroutine keeps the reference, not a copy, so the caller's flag must live as long as the
    // routine waits.
    Routine until(const bool& flag) {
        co_await wait_until([&] { return flag; });
        log.push_back("until");
    }
    Routine eof() {
        co_await end_of_frame();
        log.push_back("eof");
    }
    Routine guarded(bool& released) {
        // Lives in the coroutine frame, so it is destroyed with that frame even if the wait below
        // has not run out.
        Guard g{&released};
        co_await wait_seconds(100);
        log.push_back("never");
    }
    Routine child() {
        co_await next_frame();
        log.push_back("child");
    }
    Routine parent() {
        log.push_back("parent-begin");
        co_await child();
        log.push_back("parent-end");
    }

private:
    void late_update() override { log.push_back("late"); }
};

struct RoutineTest : ::testing::Test {
    bool a = false, b = false;  // outlive the world, whose teardown ends the routines
    test::TestWorld w;
    Runner& r = w.spawn("runner").add_component<Runner>();
    void SetUp() override {
        // Takes the new object through one frame, then drops what late_update logged, so that each
        // test begins with an empty log.
        w.step(1, 0.001);
        r.log.clear();
    }
};

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenOneStepPerFrame) {
    r.start_routine(r.frames());
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin"}));
    w.step(1, 0.001);
    w.step(1, 0.001);
    // In each step the routine resumes before late_update, hence "frame1" ahead of "late".
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "frame1", "late", "frame2", "late"}));
}

TEST_F(RoutineTest, ScaledWaitStandsStillAtTimeScaleZeroWhileRealWaitGoesOn) {
    r.start_routine(r.scaled(0.5));
    r.start_routine(r.real(0.5));
    w.engine.time().set_time_scale(0);
    // One real second covers the 0.5 s of both waits, but scaled time has not moved, so just the
    // real wait ends.
    w.run_for(1.0, 0.1);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "real"), 1);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "scaled"), 0);
    w.engine.time().set_time_scale(1);
    w.run_for(0.6, 0.1);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "scaled"), 1);
}

TEST_F(RoutineTest, PredicateIsCheckedEachFrame) {
    bool flag = false;
    r.start_routine(r.until(flag));
    w.step(3, 0.001);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "until"), 0);
    flag = true;
    w.step(1, 0.001);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "until"), 1);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
    r.start_routine(r.eof());
    w.step(1, 0.001);
    EXPECT_EQ(r.log, (std::vector<std::string>{"late", "eof"}));
}

TEST_F(RoutineTest, AwaitingAnotherRoutineWaitsForItToEnd) {
    r.start_routine(r.parent());
    w.step(3, 0.001);
    // The "late" entries are left out because the order of parent and child matters here, not the
    // frame in which they ran.
    std::vector<std::string> order;
    for (auto& s : r.log)
        if (s != "late") order.push_back(s);
    EXPECT_EQ(order, (std::vector<std::string>{"parent-begin", "child", "parent-end"}));
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsRoutinesAndRunsTheirCleanup) {
    bool released = false;
    r.start_routine(r.guarded(released));
    // start_routine has already run the body to its wait, so the Guard exists by now; deactivating
    // releases it at once, without a step.
    r.game_object().set_active(false);
    EXPECT_TRUE(released);
    EXPECT_EQ(w.engine.routines().live_count(), 0u);
    r.game_object().set_active(true);
    w.run_for(0.5);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "never"), 0);
}

TEST_F(RoutineTest, DestroyingTheObjectStopsRoutinesAndRunsTheirCleanup) {
    bool released = false;
    r.start_routine(r.guarded(released));
    w.engine.destroy(r.game_object());
    w.step();
    EXPECT_TRUE(released);
    EXPECT_EQ(w.engine.routines().live_count(), 0u);
}

TEST_F(RoutineTest, StoppingOneRoutineLeavesTheOthers) {
    RoutineId first = r.start_routine(r.guarded(a));
    r.start_routine(r.guarded(b));
    r.stop_routine(first);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
}

TEST_F(RoutineTest, RoutineOnInactiveObjectIsNotStarted) {
    r.game_object().set_active(false);
    // An id of 0 means not started. The empty log also shows that calling frames() runs none of
    // its body by itself.
    EXPECT_EQ(r.start_routine(r.frames()), 0u);
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(w.log.count(LogLevel::Warning, "inactive"), 1);
}

// A routine that deactivates its own object stops itself without crashing.
class SelfStopper final : public Component {
public:
    bool released = false;
    bool after = false;
    Routine run() {
        Guard g{&released};
        co_await next_frame();
        // The running body is not torn down under itself: it goes on to the next assignment and
        // ends at the wait after that. The last assignment is not reached, so after stays true.
        game_object().set_active(false);
        after = true;
        co_await next_frame();
        after = false;
    }
};

TEST(Routine, RoutineDeactivatingItsOwnObjectEndsAtItsNextWait) {
    test::TestWorld w;
    auto& s = w.spawn("s").add_component<SelfStopper>();
    s.start_routine(s.run());
    w.step(3);
    EXPECT_TRUE(s.after);
    EXPECT_TRUE(s.released);
}

}  // namespace
}  // namespace pc
