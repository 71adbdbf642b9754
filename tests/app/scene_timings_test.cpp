#include "app/scene_timings.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(SceneTimings, ASwitchCostsWhatItsLoadFramesTakeBeyondAnOrdinaryFrameOfTheSceneBefore) {
    SceneTimings t(SceneTimings::Clock::now());
    EXPECT_NE(t.frame("Menu", 0.030, false).find("timing: Menu first frame at"), std::string::npos);
    // Ordinary frames of 10 ms with a few slow ones, which do not move the median.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(t.frame("Menu", i % 7 == 3 ? 0.030 : 0.010, false), "");
    for (double s : {0.010, 0.050, 0.030}) EXPECT_EQ(t.frame("Menu", s, true), "");
    std::string line = t.frame("Ride", 0.040, false);
    // 0 + 40 + 20 + 30 ms over the menu's ordinary frame.
    EXPECT_NE(
        line.find("the load's frames 10.0 50.0 30.0 40.0 ms, 90.0 ms beyond an ordinary frame of 10.0 ms"),
        std::string::npos)
        << line;
}

TEST(SceneTimings, EachScenesSettledFramesLeaveOutItsFirstSecond) {
    SceneTimings t(SceneTimings::Clock::now());
    (void)t.frame("Ride", 0.200, false);  // the first frame, a hitch
    for (int i = 0; i < 59; ++i) (void)t.frame("Ride", 0.050, false);
    for (int i = 0; i < 100; ++i) (void)t.frame("Ride", 0.004, false);
    auto lines = t.summary();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "timing: Ride: all 160 frames took 3550.0 ms");
    EXPECT_NE(lines[0].find("timing: Ride after its first second: frames 100: p50 4.00 ms"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("max 4.00 ms"), std::string::npos) << lines[0];
}

TEST(SceneTimings, AFrameThreeTimesAnOrdinaryOneIsReportedAsAHitch) {
    SceneTimings t(SceneTimings::Clock::now());
    for (int i = 0; i < 30; ++i) (void)t.frame("Menu", 0.010, false);
    (void)t.frame("Ride", 0.012, false);
    // Before the new scene has ordinary frames of its own, the menu's are the measure.
    EXPECT_NE(t.frame("Ride", 0.045, false).find("a hitch in Ride: frame 2 of the scene took 45.0 ms"),
              std::string::npos);
    EXPECT_EQ(t.frame("Ride", 0.025, false), "") << "slower, but not three times an ordinary frame";
    for (int i = 0; i < 20; ++i) (void)t.frame("Ride", 0.004, false);
    EXPECT_EQ(t.frame("Ride", 0.015, false), "") << "three times, but under 20 ms";
}

}  // namespace
}  // namespace pc
