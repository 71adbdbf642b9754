/*
 * Checks the static functions behind the dial, the speed figure and the gear caption, against
 * tables of inputs and expected results.
 */
#include "gameplay/speedometer.hpp"

#include "platform/vehicles/motorbike_controller.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

// The game's own speed figure is body m/s times 2.7; the dial shows the road speed.
TEST(Speedometer, ShowsRoadSpeedInTheChosenUnit) {
    struct Row {
        float metres_per_second;
        bool miles;
        int shown;
    };
    // 27.7778 m/s is 100 km/h or 62.1 mph, shown as 62; rolling back at -5 m/s shows the
    // magnitude, 18.
    for (const Row& r : {Row{0, false, 0}, Row{27.7778f, false, 100}, Row{27.7778f, true, 62},
                         Row{77.78f, false, 280}, Row{-5, false, 18}}) {
        const float game_speed = r.metres_per_second * MotorbikeController::kSpeedFactor;
        EXPECT_EQ(Speedometer::shown_speed(game_speed, r.miles), r.shown) << r.metres_per_second;
    }
}

TEST(Speedometer, MarksTheGearAndDriveForASingleRatio) {
    struct Row {
        int gear, gears;
        const char* shown;
    };
    // Gear 1 reads D only when it is the sole ratio, while R and N read the same with one gear or
    // six.
    for (const Row& r : {Row{-1, 6, "R"}, Row{0, 6, "N"}, Row{1, 6, "1"}, Row{6, 6, "6"}, Row{-1, 1, "R"},
                         Row{0, 1, "N"}, Row{1, 1, "D"}})
        EXPECT_EQ(Speedometer::gear_caption(r.gear, r.gears), r.shown) << r.gear << " of " << r.gears;
}

}  // namespace
}  // namespace pc
