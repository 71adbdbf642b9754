/*
 * Tests the compass that points to the current mission target and shows how far away it is. The
 * fixture builds the arrow, its label and a pointer object under a heading object, and each test
 * sets a target, steps a frame and reads the result. All parts stay at the origin, so a target's
 * position is also its offset.
 */
#include "missions/mission_2d_arrow_direction.hpp"

#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pc::test {
namespace {

struct ArrowTest : ::testing::Test {
    TestWorld w;
    Mission2DArrowDirection* arrow = nullptr;
    Image* image = nullptr;
    GameObject* graphic = nullptr;
    GameObject* label = nullptr;
    GameObject* heading = nullptr;
    GameObject* pointer = nullptr;

    // The pointer is a child of heading, so turning heading changes the pointer's yaw relative to
    // it, as a turning player would. The arrow object is activated last, once its references are
    // set.
    void SetUp() override {
        GameObject& a = w.spawn_inactive("Mission2DArrowDirection");
        image = &a.add_component<Image>();
        arrow = &a.add_component<Mission2DArrowDirection>();
        graphic = &w.spawn("Arrow", &a);
        label = &w.spawn("distance", &a);
        heading = &w.spawn("PlayerHeading");
        pointer = &w.spawn("CameraPosition", heading);
        arrow->Arrow = graphic;
        arrow->distance = label->add_component<Text>();
        arrow->CameraPosition = pointer;
        a.set_active(true);
    }
    GameObject& target_at(Vec3 p) {
        GameObject& t = w.spawn("Target");
        t.transform().set_position(p);
        return t;
    }
    // The compass counts as shown only if its image, arrow graphic and label are all on.
    [[nodiscard]] bool shown() const {
        return image->enabled() && graphic->active_self() && label->active_self();
    }
    [[nodiscard]] float arrow_z() const { return graphic->transform().local_euler_angles().z; }
};

TEST_F(ArrowTest, WithoutATargetTheCompassHidesAndATargetShowsItNextFrame) {
    w.step();
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(graphic->active_self());
    EXPECT_FALSE(label->active_self());
    arrow->target = target_at({0, 0, 50});
    w.step();
    EXPECT_TRUE(shown());
    arrow->target.reset();
    w.step();
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(graphic->active_self());
}

TEST_F(ArrowTest, TheLabelShowsWholeMetresInAllThreeAxes) {
    struct Case {
        Vec3 at;
        const char* text;
    };
    // Distances are cut, not rounded: 124.9 reads 124m. The last case uses all axes, as the root
    // of 9 + 16 + 144 is 13.
    for (Case c : {Case{{0, 0, 124.9f}, "124m"}, Case{{0, 0.6f, 0}, "0m"}, Case{{3, 4, 12}, "13m"}}) {
        arrow->target = target_at(c.at);
        w.step();
        EXPECT_EQ(arrow->distance->text, c.text);
    }
}

TEST_F(ArrowTest, TheArrowPointsUpAheadAndTurnsClockwiseToTheRight) {
    struct Case {
        float heading_yaw;
        Vec3 at;
        float arrow_z;
    };
    // z is 360 minus the pointer's yaw relative to its parent, so 0 and 360 both mean "up".
    for (Case c : {Case{0, {0, 0, 10}, 0}, Case{0, {10, 0, 0}, 270}, Case{0, {-10, 0, 0}, 90},
                   Case{90, {10, 0, 0}, 0}, Case{90, {0, 0, -10}, 270}}) {
        // With heading at 90, a target at x 10 lies straight ahead and gives 0. One at z -10 has
        // yaw 180, so 90 relative to heading, and gives 270.
        heading->transform().set_euler_angles({0, c.heading_yaw, 0});
        arrow->target = target_at(c.at);
        w.step();
        const float z = std::fmod(arrow_z() + 360.0f, 360.0f);
        // Measures the shorter way round the circle, so 359.98 against an expected 0 is off by
        // 0.02 and not by almost 360.
        const float off = std::min(std::abs(z - c.arrow_z), 360.0f - std::abs(z - c.arrow_z));
        EXPECT_LT(off, 0.05f) << c.heading_yaw << " " << c.at.x << "," << c.at.z << " gave " << z;
    }
}

TEST_F(ArrowTest, AnInactiveTargetIsStillATarget) {
    GameObject& t = target_at({0, 0, 20});
    arrow->target = t;
    // Only an unset reference hides the compass; the target's own active state doesn't matter.
    t.set_active(false);
    w.step();
    EXPECT_TRUE(shown());
    EXPECT_EQ(arrow->distance->text, "20m");
}

}  // namespace
}  // namespace pc::test
