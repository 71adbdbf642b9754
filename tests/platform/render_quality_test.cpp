/*
 * Checks two ways of trading looks for frame time. RenderQuality is a preset chosen by name or
 * stored number; DynamicResolution moves the drawing scale according to measured frame times. The
 * latter judges frames in windows of 20, so the tests feed it batches of that size and then look
 * at the scale. Frame times are in seconds, against a budget of 0.010.
 */
#include "platform/render_quality.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pc {
namespace {

using Level = RenderQuality::Level;

TEST(RenderQuality, EachLevelDrawsNoMoreThanTheOneAbove) {
    const RenderQuality low = RenderQuality::preset(Level::Low),
                        medium = RenderQuality::preset(Level::Medium),
                        high = RenderQuality::preset(Level::High);
    EXPECT_EQ(low.level, Level::Low);
    EXPECT_EQ(medium.level, Level::Medium);
    EXPECT_EQ(high.level, Level::High);
    EXPECT_LT(low.draw_distance, medium.draw_distance);
    EXPECT_LT(medium.draw_distance, high.draw_distance);
    EXPECT_LT(low.prop_density, medium.prop_density);
    EXPECT_LT(medium.prop_density, high.prop_density);
    EXPECT_FALSE(low.shadows);
    EXPECT_TRUE(medium.shadows);
    // High is the game as authored: everything, at full size.
    EXPECT_EQ(high.draw_distance, 1);
    EXPECT_EQ(high.prop_density, 1);
    for (const RenderQuality& q : {low, medium, high}) {
        EXPECT_EQ(q.resolution_scale, 1) << "upscaling does not pay on a software rasteriser";
        EXPECT_TRUE(q.dynamic_resolution);
    }
}

TEST(RenderQuality, NamesAndStoredValuesGiveTheirLevelAndAnythingElseNone) {
    EXPECT_EQ(RenderQuality::parse("low"), Level::Low);
    EXPECT_EQ(RenderQuality::parse("medium"), Level::Medium);
    EXPECT_EQ(RenderQuality::parse("high"), Level::High);
    // Names must match exactly, including case, and a number is not a name.
    for (const char* bad : {"", "Low", "ultra", "1"}) EXPECT_FALSE(RenderQuality::parse(bad)) << bad;
    EXPECT_EQ(RenderQuality::from_pref(0), Level::Low);
    EXPECT_EQ(RenderQuality::from_pref(1), Level::Medium);
    EXPECT_EQ(RenderQuality::from_pref(2), Level::High);
    // An unknown stored number falls back to the default, whereas parse gives no level at all.
    for (int bad : {-1, 3, 99}) EXPECT_EQ(RenderQuality::from_pref(bad), RenderQuality::kDefault) << bad;
}

TEST(RenderQuality, APropDensityKeepsItsShareOfPropsEvenlySpread) {
    for (float density : {0.0f, 0.25f, 0.4f, 0.7f, 1.0f}) {
        RenderQuality q;
        q.prop_density = density;
        int kept = 0, longest_gap = 0, gap = 0;
        for (int i = 0; i < 100; ++i) {
            bool keep = q.keeps_prop(i);
            kept += keep;
            gap = keep ? 0 : gap + 1;
            longest_gap = std::max(longest_gap, gap);
        }
        // At 0.4 this means 40 of 100 kept, and as 1 / 0.4 = 2.5 is cut to 2, at most two dropped
        // in a row.
        EXPECT_EQ(kept, static_cast<int>(100 * density)) << density;
        // A density of 0 keeps nothing, so there is no spacing to check, and the division must be
        // skipped.
        if (density > 0) {
            EXPECT_LE(longest_gap, static_cast<int>(1 / density)) << density;
        }
    }
}

TEST(DynamicResolution, SlowFramesLowerTheScaleInStepsDownToItsFloorAndFastOnesRaiseItBack) {
    DynamicResolution d(0.010);
    std::vector<float> scales;
    double frame = 0.040;  // each step down pays, but not enough to come under the budget
    for (int window = 0; window < 8; ++window) {
        for (int i = 0; i < 20; ++i) (void)d.frame(frame, 1);
        scales.push_back(d.scale());
        frame *= 0.8;
        // The windows run at 40, 32, 25.6 ms and so on, but not below 11 ms. That is still over
        // the budget, so the pressure to step down lasts until the floor is reached.
        frame = std::max(frame, 0.011);
    }
    EXPECT_NEAR(scales[0], 0.9f, 1e-5);
    EXPECT_NEAR(scales[1], 0.8f, 1e-5);
    EXPECT_NEAR(scales.back(), DynamicResolution::kMinScale, 1e-5) << "never below the floor";
    // Twenty windows at 2 ms leave room to climb back to 1 and to show that the scale stops there.
    for (int i = 0; i < 20 * 20; ++i) (void)d.frame(0.002, 1);
    EXPECT_FLOAT_EQ(d.scale(), 1) << "back to full size, and no further";
}

TEST(DynamicResolution, AStepDownThatDoesNotMakeFramesFasterIsTakenBackAndHeld) {
    DynamicResolution d(0.010);
    for (int i = 0; i < 20; ++i) (void)d.frame(0.020, 1);
    EXPECT_NEAR(d.scale(), 0.9f, 1e-5);
    for (int i = 0; i < 20; ++i) (void)d.frame(0.020, 1);  // no faster at the smaller size
    EXPECT_FLOAT_EQ(d.scale(), 1);
    // The second window undid the step; 29 further windows must leave the scale alone, and the
    // thirtieth steps down again.
    for (int i = 0; i < 20 * 29; ++i) (void)d.frame(0.020, 1);
    EXPECT_FLOAT_EQ(d.scale(), 1) << "held for a while";
    for (int i = 0; i < 20; ++i) (void)d.frame(0.020, 1);
    EXPECT_NEAR(d.scale(), 0.9f, 1e-5) << "then tried again";
}

TEST(DynamicResolution, OneSlowFrameOrFramesWithinBudgetMoveNothingAndTheQualitysScaleCapsIt) {
    DynamicResolution d(0.010);
    // 19 frames of 8 ms and one of 40 average 9.6 ms, still under the budget, so the window ends
    // without a step.
    for (int i = 0; i < 19; ++i) (void)d.frame(0.008, 1);
    (void)d.frame(0.040, 1);  // one hitch in a window of ordinary frames
    EXPECT_FLOAT_EQ(d.scale(), 1);
    for (int i = 0; i < 200; ++i) (void)d.frame(0.009, 1);  // near the budget, under it
    EXPECT_FLOAT_EQ(d.scale(), 1);
    // The second argument caps the returned scale in this very call, without waiting for a window
    // to fill.
    EXPECT_FLOAT_EQ(d.frame(0.001, 0.75f), 0.75f) << "a lower quality's scale is the ceiling at once";
}

}  // namespace
}  // namespace pc
