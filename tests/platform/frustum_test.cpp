/*
 * Builds view frustums from camera matrices and checks which boxes they accept, then checks the
 * matrix inverse and depth mapping the frustum relies on. Boxes that only partly overlap the view
 * volume must count as visible.
 */
#include "platform/frustum.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

struct Placement {
    const char* name;
    Vec3 centre;
    bool visible;
};

class FrustumTest : public ::testing::TestWithParam<Placement> {};

// A camera at the origin looking down +z with a 60 degree view, 1..100 deep.
TEST_P(FrustumTest, BoxesOutsideTheViewVolumeAreRejected) {
    // The view applies first, then the projection. The 60 degrees are vertical: 10 units ahead the
    // view reaches 10 × tan 30° = 5.8 up and, times 16/9, about 10.3 sideways.
    Mat4 vp = Mat4::perspective(60, 16.0f / 9.0f, 1, 100) * Mat4::view({0, 0, 0}, Quat::identity());
    Frustum f = Frustum::from_view_projection(vp);
    Vec3 c = GetParam().centre;
    // Each box is a unit cube, so a centre at depth 100.2 starts at 99.7, just inside the far
    // plane.
    EXPECT_EQ(f.intersects({c - Vec3::one() * 0.5f, c + Vec3::one() * 0.5f}), GetParam().visible);
}

// The names become part of the test names, so they must be unique and free of spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Placements, FrustumTest,
                         ::testing::Values(Placement{"Ahead", {0, 0, 10}, true},
                                           Placement{"Behind", {0, 0, -10}, false},
                                           Placement{"BeyondFarPlane", {0, 0, 150}, false},
                                           Placement{"StraddlingFarPlane", {0, 0, 100.2f}, true},
                                           Placement{"FarLeft", {-40, 0, 10}, false},
                                           Placement{"AtLeftEdge", {-10, 0, 10}, true},
                                           Placement{"Above", {0, 30, 10}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Frustum, TurningTheCameraBringsABoxIntoView) {
    Mat4 proj = Mat4::perspective(60, 1, 1, 100);
    Aabb box{{9.5f, -0.5f, -0.5f}, {10.5f, 0.5f, 0.5f}};  // to the right
    EXPECT_FALSE(Frustum::from_view_projection(proj * Mat4::view({}, Quat::identity())).intersects(box));
    // A yaw of 90 degrees turns forward from +z to +x, putting the box about 10 units straight
    // ahead.
    EXPECT_TRUE(Frustum::from_view_projection(proj * Mat4::view({}, Quat::euler(0, 90, 0))).intersects(box));
}

TEST(Mat4, InverseUndoesAPlacementAndProjectionMapsNearAndFarToTheDepthRange) {
    Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {2, 2, 2});
    Vec3 p = m.inverse().transform_point(m.transform_point({0.3f, -0.7f, 5}));
    EXPECT_NEAR(p.x, 0.3f, 1e-4f);
    EXPECT_NEAR(p.y, -0.7f, 1e-4f);
    EXPECT_NEAR(p.z, 5, 1e-4f);
    Mat4 proj = Mat4::perspective(60, 1, 1, 100);
    // Near maps to -1 and far to 1 only after the division by w, which transform_point must
    // therefore perform.
    EXPECT_NEAR(proj.transform_point({0, 0, 1}).z, -1, 1e-5f);
    EXPECT_NEAR(proj.transform_point({0, 0, 100}).z, 1, 1e-4f);
}

}  // namespace
}  // namespace pc
