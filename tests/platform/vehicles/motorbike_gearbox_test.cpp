/*
 * Sweeps the virtual gearbox over speed and throttle and checks the gear, revs and load it
 * reports. The gearbox is called as a function of tuning, speed and throttle, so the sweep keeps
 * the previous gear and revs itself to judge each change.
 */
#include "platform/vehicles/motorbike_gearbox.hpp"

#include "platform/vehicles/motorbike_tuning.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

MotorbikeTuning six_speed() { return {.top_speed = 60, .gears = 6, .idle_rpm = 1200, .redline_rpm = 12000}; }

TEST(VirtualGearbox, ChangesUpThroughEveryGearAndTheRevsDropAtEachChange) {
    MotorbikeTuning t = six_speed();
    int gear = 1, changes = 0;
    float last_rpm = 0;
    // Steps of 0.25 are exact in binary, so the sweep ends on exactly 60, the top speed, where the
    // revs must be at the redline. The gear may not fall on the way, so six gears give five
    // changes.
    for (float v = 0; v <= 60; v += 0.25f) {
        GearState g = virtual_gearbox(t, v, 1);
        ASSERT_GE(g.rpm, t.idle_rpm);
        ASSERT_LE(g.rpm, t.redline_rpm);
        ASSERT_GE(g.gear, gear) << v;
        if (g.gear > gear) {
            EXPECT_LT(g.rpm, last_rpm - 3000) << "change up to " << g.gear;
            ++changes;
        } else if (v > 0) {
            EXPECT_GE(g.rpm, last_rpm) << v;
        }
        gear = g.gear;
        last_rpm = g.rpm;
    }
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(gear, 6);
    EXPECT_NEAR(last_rpm, t.redline_rpm, 1);
}

TEST(VirtualGearbox, IdlesAtRestAndRevsOnTheThrottle) {
    MotorbikeTuning t = six_speed();
    GearState idle = virtual_gearbox(t, 0, 0);
    EXPECT_EQ(idle.gear, 1);
    EXPECT_FLOAT_EQ(idle.rpm, t.idle_rpm);
    EXPECT_FLOAT_EQ(idle.load, 0);
    GearState blip = virtual_gearbox(t, 0, 1);
    EXPECT_GT(blip.rpm, idle.rpm + 2000);
    EXPECT_GT(blip.load, 0.9f);
}

TEST(VirtualGearbox, ASingleRatioRevsSteadilyOverTheWholeRangeAndBackingUpCounts) {
    MotorbikeTuning t{.top_speed = 30, .gears = 1, .idle_rpm = 1800, .redline_rpm = 8000};
    EXPECT_EQ(virtual_gearbox(t, 29, 1).gear, 1);
    EXPECT_LT(virtual_gearbox(t, 10, 1).rpm, virtual_gearbox(t, 20, 1).rpm);
    // The direction must not matter: backing up at 5 gives the revs of riding ahead at 5.
    EXPECT_FLOAT_EQ(virtual_gearbox(t, -5, 0.5f).rpm, virtual_gearbox(t, 5, 0.5f).rpm);
}

}  // namespace
}  // namespace pc
