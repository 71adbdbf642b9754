/*
 * Schedules one-shot callbacks on the real-time clock and checks when they run. Each test gives a
 * component as the callback's owner, lets the test world step frames, and reads a captured
 * counter. Destroying the owner cancels the call, while deactivating it or stopping scaled time
 * does not.
 */
#include "platform/delayed_invoke.hpp"

#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

class Owner final : public Component {};

TEST(DelayedInvoke, CallsOnceOnTheFirstFrameWhoseRealTimeHasReachedTheDelay) {
    test::TestWorld w;
    auto& owner = w.spawn("Zone").add_component<Owner>();
    // A frame passes first, so the delay is measured from a clock that has already moved.
    w.step();
    double asked = w.engine.time().real_time();
    double called_at = -1;
    int calls = 0;
    DelayedInvoke::after_real_seconds(owner, 0.4, [&] {
        ++calls;
        called_at = w.engine.time().real_time();
    });
    w.run_for(1);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(called_at, asked + 0.4 - 1e-9);
    // The call may come up to one 1/60 s frame late; 1e-9 absorbs rounding in the summed clock.
    EXPECT_LT(called_at, asked + 0.4 + 1.0 / 60 + 1e-9);
}

TEST(DelayedInvoke, RunsWhileTheGameClockIsStopped) {
    test::TestWorld w;
    auto& owner = w.spawn("Zone").add_component<Owner>();
    w.engine.time().set_time_scale(0);
    int calls = 0;
    DelayedInvoke::after_real_seconds(owner, 0.4, [&] { ++calls; });
    // 0.35 s falls short of the 0.4 s delay and the next 0.1 s brings the total to 0.45 s, so the
    // call must land in the second run.
    w.run_for(0.35);
    EXPECT_EQ(calls, 0);
    w.run_for(0.1);
    EXPECT_EQ(calls, 1);
}

TEST(DelayedInvoke, RunsWhenTheOwnerIsInactiveButNotWhenItIsDestroyed) {
    test::TestWorld w;
    auto& kept = w.spawn("Kept").add_component<Owner>();
    auto& gone = w.spawn("Gone").add_component<Owner>();
    int kept_calls = 0, gone_calls = 0;
    DelayedInvoke::after_real_seconds(kept, 0.2, [&] { ++kept_calls; });
    DelayedInvoke::after_real_seconds(gone, 0.2, [&] { ++gone_calls; });
    kept.game_object().set_active(false);
    w.engine.destroy(gone.game_object());
    w.run_for(0.5);
    EXPECT_EQ(kept_calls, 1);
    EXPECT_EQ(gone_calls, 0);
}

TEST(DelayedInvoke, SurvivesASceneLoad) {
    test::TestWorld w;
    w.engine.scenes().add("Next", [](Scene&) {});
    auto& owner = w.spawn("Keeper").add_component<Owner>();
    // Marks the owner to outlive the load; without it the callback would lose its owner along with
    // the old scene.
    w.engine.keep_alive(owner.game_object());
    int calls = 0;
    DelayedInvoke::after_real_seconds(owner, 0.3, [&] { ++calls; });
    w.engine.scenes().load("Next");
    w.run_for(0.5);
    EXPECT_EQ(calls, 1);
}

TEST(DelayedInvoke, ANegativeDelayIsLoggedAndCallsOnTheNextFrame) {
    test::TestWorld w;
    auto& owner = w.spawn("Zone").add_component<Owner>();
    int calls = 0;
    DelayedInvoke::after_real_seconds(owner, -3, [&] { ++calls; });
    // The second frame shows that the call is not repeated.
    w.step(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(w.log.contains("asked for -3 seconds"));
}

}  // namespace
}  // namespace pc
