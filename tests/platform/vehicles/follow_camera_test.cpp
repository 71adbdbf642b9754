/*
 * Checks a camera that follows a motorbike: where it stands, what it looks at, how its view widens
 * and when it shakes. A shared world puts a bike on the ground and a camera targeting it, and the
 * tests step the physics until the camera has settled. The camera also passes on-screen controls
 * to the bike it follows, which is tested through a table of inputs.
 */
#include "platform/vehicles/follow_camera.hpp"

#include "platform/camera.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "support/physics_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace pc {
namespace {

// The bike is assembled while inactive and then switched on; the camera is given it as target
// before the first step. Neither a rider nor a lens is present, so tests that need them add their
// own.
struct CameraWorld : test::PhysicsWorld {
    CameraWorld() {
        ground();
        GameObject& b = spawn_inactive("Bike");
        b.transform().set_position({0, 0.7f, 0});
        bike = &add_motorbike(b);
        b.set_active(true);
        cam = &spawn("Camera").add_component<FollowCamera>();
        cam->target = &b;
    }
    MotorbikeController* bike;
    FollowCamera* cam;
};

// Pairs a call on the camera with the state it should leave on the bike.
struct InputCase {
    const char* name;
    std::function<void(FollowCamera&)> apply;
    std::function<bool(const MotorbikeController&)> holds;
};
class CameraInputs : public testing::TestWithParam<InputCase> {};

TEST_P(CameraInputs, SetTheFollowedControllersOnScreenInput) {
    CameraWorld w;
    // No step runs between the call and the check, so the input has to reach the controller at
    // once.
    GetParam().apply(*w.cam);
    EXPECT_TRUE(GetParam().holds(*w.bike));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CameraInputs,
    testing::Values(InputCase{"forward", [](FollowCamera& c) { c.set_forward_throttle(0.7f); },
                              [](const MotorbikeController& b) { return b.forward_input == 0.7f; }},
                    InputCase{"reverse", [](FollowCamera& c) { c.set_reverse_throttle(0.4f); },
                              [](const MotorbikeController& b) { return b.reverse_input == 0.4f; }},
                    InputCase{"steer", [](FollowCamera& c) { c.set_steering(-0.5f); },
                              [](const MotorbikeController& b) { return b.steer_input == -0.5f; }},
                    InputCase{"shift", [](FollowCamera& c) { c.set_shift(true); },
                              [](const MotorbikeController& b) { return b.shift_input; }}),
    [](const auto& info) { return std::string(info.param.name); });

// On-screen controls can be used before a bike is followed, so these calls must pass without a
// controller to write to.
TEST(FollowCamera, InputOperationsWithoutATargetDoNothing) {
    test::TestWorld w;
    auto& cam = w.spawn("Camera").add_component<FollowCamera>();
    cam.set_forward_throttle(1);
    cam.set_shift(true);
    EXPECT_EQ(cam.followed_controller(), nullptr);
}

TEST(FollowCamera, SettlesBehindAndAboveTheBikeLookingAtTheRider) {
    CameraWorld w;
    GameObject& rider = w.spawn("Rider", &w.bike->game_object());
    rider.transform().set_local_position({0, 1.1f, -0.2f});
    w.cam->rider = &rider;
    // The camera began behind a bike facing +z and must swing round. Behind now means smaller x,
    // so it should end at the rider's x less `distance`, level with the bike in z.
    w.bike->transform().set_euler_angles({0, 90, 0});  // facing +x
    w.run_for(3);
    Vec3 cam = w.cam->transform().position();
    Vec3 bike = w.bike->transform().position();
    EXPECT_NEAR(cam.x, rider.transform().position().x - w.cam->distance, 0.3f);
    EXPECT_NEAR(cam.z, bike.z, 0.3f);
    EXPECT_GT(cam.y, bike.y + 1);
    Vec3 to_rider = (rider.transform().position() - cam).normalized();
    // A dot product of 0.99 means that the view points within about 8 degrees of the rider.
    EXPECT_GT(dot(w.cam->transform().forward(), to_rider), 0.99f);
}

TEST(FollowCamera, PullsInFrontOfAWallBehindTheBike) {
    CameraWorld w;
    // The wall is 0.3 thick and centred at z = -3, so its near face is at -2.85. The camera has to
    // stay between that face and the bike at 0.
    w.box("Wall", {0, 2, -3}, {10, 6, 0.3f});
    w.run_for(3);
    Vec3 cam = w.cam->transform().position();
    EXPECT_GT(cam.z, -3 + 0.15f);
    EXPECT_LT(cam.z, 0);
}

TEST(FollowCamera, StandsStillWhileTheGameClockIsStopped) {
    CameraWorld w;
    w.run_for(1);
    Vec3 before = w.cam->transform().position();
    w.engine.time().set_time_scale(0);
    // Moves the bike 50 units while the clock is stopped, so a camera that still followed would
    // show it. The position must be exactly the same, not just close.
    w.bike->transform().set_position({50, 0.7f, 0});
    w.run_for(1);
    EXPECT_EQ(w.cam->transform().position(), before);
}

TEST(FollowCamera, WidensItsViewWithSpeedAndNarrowsBackAtRest) {
    CameraWorld w;
    Camera& lens = w.cam->game_object().add_component<Camera>();
    // The angle the lens has at the start is the base that the widening adds to and returns to.
    lens.field_of_view = 60;
    w.run_for(1);
    EXPECT_NEAR(lens.field_of_view, 60, 0.5f);
    // Raises speed and acceleration so that 8 seconds are enough to pass 30, where the widening is
    // clear.
    w.bike->tuning.top_speed = 60;
    w.bike->tuning.acceleration = 12;
    w.bike->forward_input = 1;
    w.run_for(8);
    const float v = w.bike->forward_speed();
    ASSERT_GT(v, 30);
    // The extra angle grows in proportion to speed: the share v / fov_full_speed of `speed_fov`.
    // The tolerance of 2 leaves room for the view to trail the speed a little.
    EXPECT_NEAR(lens.field_of_view, 60 + w.cam->speed_fov * v / w.cam->fov_full_speed, 2);
    w.bike->forward_input = 0;
    w.bike->reverse_input = 1;
    // Brakes until the bike is almost still, then lets go of the input before the view gets time
    // to narrow. The limit of 600 steps keeps a bike that does not stop from hanging the test.
    for (int i = 0; i < 600 && w.bike->forward_speed() > 0.3f; ++i) w.steps(1);
    w.bike->reverse_input = 0;
    w.run_for(3);
    EXPECT_NEAR(lens.field_of_view, 60, 1);
}

TEST(FollowCamera, ShakesWhenTheBikeLandsHardAndNotWhileItRidesSmoothly) {
    CameraWorld w;
    w.bike->forward_input = 1;
    // Holds the largest shake over all the steps, so a brief jolt cannot slip by between checks.
    float most = 0;
    for (int i = 0; i < 250; ++i) {
        // After 150 steps of riding straight, 100 more of braking and turning check that strong
        // changes of speed along the ground are not taken for a landing.
        if (i == 150) {  // then a hard stop in a full-lock turn
            w.bike->forward_input = 0;
            w.bike->reverse_input = 1;
            w.bike->steer_input = 1;
        }
        w.steps(1);
        most = std::max(most, w.cam->shake());
    }
    EXPECT_EQ(most, 0);
    w.bike->reverse_input = 0;
    w.bike->steer_input = 0;
    // Dropped from eight metres, it meets the ground at about 12 m/s.
    w.bike->forward_input = 0;
    w.bike->transform().set_position(w.bike->transform().position() + Vec3{0, 8, 0});
    // Stops at the first step with any shake, since the shake fades and a later reading could miss
    // its strength.
    for (int i = 0; i < 100 && w.cam->shake() == 0; ++i) w.steps(1);
    EXPECT_GT(w.cam->shake(), 0.1f);
    // Two seconds on it must have died away, so a landing leaves no lasting tremble.
    w.run_for(2);
    EXPECT_LT(w.cam->shake(), 0.01f);
}

}  // namespace
}  // namespace pc
