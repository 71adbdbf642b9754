/*
 * Schedules component methods by name and steps the world to see when they fire. Delays run on the
 * scaled clock, pending calls survive deactivation of the object, and destroying the component
 * drops them.
 */
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

class Timer final : public Component {
public:
    static constexpr std::string_view kTick = "Tick";
    static constexpr std::string_view kOnce = "Once";
    int ticks = 0;
    int once = 0;
    std::vector<double> fired_at;

    Timer() {
        bind_method(kTick, [this] {
            ++ticks;
            // Notes the scaled time of each tick so that the spacing can be checked as well as the
            // count.
            fired_at.push_back(engine().time().time());
        });
        bind_method(kOnce, [this] { ++once; });
    }
};

struct InvokeTest : ::testing::Test {
    // Must come before t, whose initializer spawns into this world.
    test::TestWorld w;
    Timer& t = w.spawn("timer").add_component<Timer>();
};

TEST_F(InvokeTest, SingleCallFiresOnceAfterItsDelay) {
    t.invoke(Timer::kOnce, 1.0);
    EXPECT_TRUE(t.is_invoking(Timer::kOnce));
    w.run_for(0.9, 0.1);
    EXPECT_EQ(t.once, 0);
    w.run_for(0.2, 0.1);
    EXPECT_EQ(t.once, 1);
    // Runs far past the due time to show that the call does not repeat.
    w.run_for(2.0, 0.1);
    EXPECT_EQ(t.once, 1);
    EXPECT_FALSE(t.is_invoking(Timer::kOnce));
}

TEST_F(InvokeTest, RepeatingCallKeepsItsRate) {
    t.invoke_repeating(Timer::kTick, 1.0, 0.5);
    w.run_for(2.05, 0.05);
    ASSERT_EQ(t.ticks, 3);
    // Calls fall due at 1.0, 1.5 and 2.0 s. Each may wait for the next 0.05 s frame, and 0.001
    // covers rounding.
    EXPECT_NEAR(t.fired_at[0], 1.0, 0.051);
    EXPECT_NEAR(t.fired_at[1], 1.5, 0.051);
    EXPECT_NEAR(t.fired_at[2], 2.0, 0.051);
}

TEST_F(InvokeTest, ScaledClockHoldsCallsAtTimeScaleZero) {
    t.invoke(Timer::kOnce, 0.5);
    w.engine.time().set_time_scale(0);
    w.run_for(3.0, 0.1);
    EXPECT_EQ(t.once, 0);
    w.engine.time().set_time_scale(1);
    // The full 0.5 s is still outstanding, because the three seconds at scale zero counted for
    // nothing.
    w.run_for(0.6, 0.1);
    EXPECT_EQ(t.once, 1);
}

TEST_F(InvokeTest, CallsFireWhileTheObjectIsInactive) {
    t.invoke(Timer::kOnce, 0.2);
    t.game_object().set_active(false);
    w.run_for(0.3, 0.1);
    EXPECT_EQ(t.once, 1);
}

TEST_F(InvokeTest, CancelStopsOneNameOrAll) {
    t.invoke(Timer::kOnce, 0.2);
    t.invoke_repeating(Timer::kTick, 0.1, 0.1);
    t.cancel_invoke(Timer::kTick);
    w.run_for(0.5, 0.1);
    EXPECT_EQ(t.ticks, 0);
    EXPECT_EQ(t.once, 1);
    t.invoke(Timer::kOnce, 0.2);
    t.cancel_invokes();
    w.run_for(0.5, 0.1);
    // The count stays at the one call from the first half, so the second was cancelled.
    EXPECT_EQ(t.once, 1);
}

TEST_F(InvokeTest, CallsAreDroppedWhenTheComponentIsDestroyed) {
    t.invoke(Timer::kOnce, 0.2);
    w.engine.destroy(t);
    // Destruction takes effect in this frame, and the queue must be empty after it.
    w.step();
    EXPECT_EQ(w.engine.invokes().pending_count(), 0u);
    // Passes the due time: the bound method captures this, so a call left behind would reach a
    // dead component.
    w.run_for(0.5, 0.1);
}

TEST_F(InvokeTest, UnknownNameIsLoggedNotFatal) {
    t.invoke("NoSuchMethod", 0.0);
    w.step();
    EXPECT_EQ(w.log.count(LogLevel::Error, "NoSuchMethod"), 1);
}

}  // namespace
}  // namespace pc
