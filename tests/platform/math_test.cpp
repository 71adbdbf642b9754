/*
 * Pins down the rotation order, turning directions and angle wrapping of the math library.
 * Rotations are mostly judged by what they do to a vector, not by their quaternion components,
 * because q and -q turn a vector the same way.
 */
#include "platform/math.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

void expect_near(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, EulerAppliesZThenXThenY) {
    // Yaw 90 turns forward to the right; pitch 90 turns forward down.
    expect_near(Quat::euler(0, 90, 0) * Vec3::forward(), {1, 0, 0});
    expect_near(Quat::euler(90, 0, 0) * Vec3::forward(), {0, -1, 0});
    expect_near(Quat::euler(0, 0, 90) * Vec3::right(), {0, 1, 0});
    Quat q = Quat::euler(30, 40, 50);
    // A product acts from its right-hand factor outwards, so the vector turns 50 about z, then 30
    // about x, then 40 about y.
    Quat manual = Quat::angle_axis(40, Vec3::up()) * Quat::angle_axis(30, Vec3::right()) *
                  Quat::angle_axis(50, Vec3::forward());
    expect_near(q * Vec3{1, 2, 3}, manual * Vec3{1, 2, 3});
}

TEST(Math, EulerAnglesRoundTrip) {
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{350, 5, 0}, Vec3{0, 270, 0}, Vec3{45, 180, 90}, Vec3{80, 10, 0}}) {
        // The angles that come back may differ from e, since several triples give one rotation;
        // what must agree is the turned vector.
        Vec3 back = Quat::euler(e).euler_angles();
        Vec3 v{0.3f, -0.7f, 1.1f};
        expect_near(Quat::euler(back) * v, Quat::euler(e) * v, 1e-3f);
    }
}

TEST(Math, LookRotationFacesTheDirection) {
    for (Vec3 d : {Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{1, 1, 1}, Vec3{0, 1, 0}}) {
        expect_near(Quat::look_rotation(d) * Vec3::forward(), d.normalized());
    }
}

TEST(Math, SlerpAndLerpBlendHalfway) {
    Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
    EXPECT_NEAR(angle(a, slerp(a, b, 0.5f)), 45, 1e-3);
    EXPECT_NEAR(angle(a, lerp(a, b, 0.5f)), 45, 1e-2);
    EXPECT_NEAR(angle(a, rotate_towards(a, b, 10)), 10, 1e-3);
}

TEST(Math, AngleHelpers) {
    EXPECT_FLOAT_EQ(mathf::delta_angle(350, 10), 20);
    // The sign tells the shorter way round: from 10 down through 0 to 350 is -20, not +340.
    EXPECT_FLOAT_EQ(mathf::delta_angle(10, 350), -20);
    EXPECT_FLOAT_EQ(mathf::repeat(-30, 360), 330);
    EXPECT_FLOAT_EQ(mathf::move_towards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(mathf::move_towards(9, 10, 3), 10);
}

}  // namespace
}  // namespace pc
