/*
 * Flies a helicopter round a circle for one simulated second, checks radius, height, distance and
 * heading, then stops the clock and expects it to stay put.
 */
#include "world/circle_flight.hpp"

#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(CircleFlight, FliesRoundItsCircleNoseFirstAndHoversWhenTheClockStops) {
    test::TestWorld w;
    GameObject& heli = w.spawn("Helicopter");
    auto& flight = heli.add_component<CircleFlight>();
    flight.centre = {10, 80, -20};
    flight.radius = 100;
    flight.speed = 25;
    w.step(2, 1.0 / 60.0);
    Vec3 before = heli.transform().position();
    w.step(60, 1.0 / 60.0);
    const Vec3 after = heli.transform().position();
    EXPECT_NEAR(distance(after, flight.centre), 100, 1e-2f);
    EXPECT_NEAR(after.y, 80, 1e-3f);
    // One second at 25 m/s: an arc of 25 m, the nose along it.
    EXPECT_NEAR(distance(before, after), 25, 0.5f);
    // The 25 m arc on a 100 m radius turns 0.25 rad. The chord is 24.93 m, and the nose ends 0.125
    // rad off it, a dot product of about 0.992.
    const Vec3 moved = (after - before).normalized();
    EXPECT_GT(dot(heli.transform().forward(), moved), 0.99f);

    w.engine.time().set_time_scale(0);
    before = heli.transform().position();
    w.step(60, 1.0 / 60.0);
    EXPECT_LT(distance(heli.transform().position(), before), 1e-4f);
}

}  // namespace
}  // namespace pc
