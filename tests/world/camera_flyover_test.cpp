#include "world/camera_flyover.hpp"

#include "platform/vehicles/follow_camera.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

struct CameraFlyoverTest : ::testing::Test {
    TestWorld w;
    GameObject& camera = w.spawn("Camera");
    FollowCamera& follow = camera.add_component<FollowCamera>();
    GameObject& flight = w.spawn_inactive("Flyover");
    CameraFlyover& flyover = flight.add_component<CameraFlyover>();

    void SetUp() override {
        flyover.Camera = camera;
        flyover.follow = follow;
        flyover.Points = {{0, 50, 0}, {0, 50, 200}, {0, 50, 0}};
        flyover.Seconds = 4;
    }
};

// The flight takes the camera from its follow camera, flies the path out and back at an even
// pace between eased ends, and hands the camera back where it landed.
TEST_F(CameraFlyoverTest, FliesThePathAndHandsTheCameraBack) {
    flight.set_active(true);
    EXPECT_FALSE(follow.enabled());
    w.run_for(2.0);  // half way by time: the far end of the path
    EXPECT_NEAR(camera.transform().position().z, 200, 10);
    EXPECT_FLOAT_EQ(camera.transform().position().y, 50);
    EXPECT_TRUE(flyover.flying());
    w.run_for(2.2);
    EXPECT_FALSE(flight.active_self());
    EXPECT_TRUE(follow.enabled());
}

// An offer turned down switches the flight off mid-way: the follow camera has the camera back.
TEST_F(CameraFlyoverTest, SwitchedOffMidFlightGivesTheCameraBack) {
    flight.set_active(true);
    w.run_for(1.0);
    flight.set_active(false);
    EXPECT_TRUE(follow.enabled());
    EXPECT_FALSE(flyover.flying());
}

// A path of fewer than two points is no flight: it lands at once, leaving the camera be.
TEST_F(CameraFlyoverTest, APathOfOnePointLandsAtOnce) {
    flyover.Points = {{5, 40, 5}};
    camera.transform().set_position({1, 2, 3});
    flight.set_active(true);
    w.step(2);
    EXPECT_FALSE(flight.active_self());
    EXPECT_TRUE(follow.enabled());
    EXPECT_FLOAT_EQ(camera.transform().position().x, 1);
}

// What the flight hides is what was showing at take-off: the read-outs come back at landing, or
// when the flight is cut short; what something else had switched off stays off.
TEST_F(CameraFlyoverTest, HidesWhatWasShowingForTheFlightOnly) {
    GameObject& dial = w.spawn("Speedometer");
    GameObject& pads = w.spawn("TouchPads");
    pads.set_active(false);
    flyover.HideWhileFlying = {dial, pads};
    for (bool cut_short : {false, true}) {
        SCOPED_TRACE(cut_short ? "cut short" : "landed");
        flight.set_active(true);
        w.step(2);
        EXPECT_FALSE(dial.active_self());
        w.run_for(cut_short ? 1.0 : 4.5);
        if (cut_short) flight.set_active(false);
        EXPECT_FALSE(flight.active_self());
        EXPECT_TRUE(dial.active_self());
        EXPECT_FALSE(pads.active_self());
    }
}

// The pause menu's resume shows the riding screen; in a flight it stays hidden until the landing.
TEST_F(CameraFlyoverTest, WhatItHidesStaysHiddenWhenShownMidFlight) {
    GameObject& dial = w.spawn("Speedometer");
    flyover.HideWhileFlying = {dial};
    flight.set_active(true);
    w.step(2);
    dial.set_active(true);  // as a resume does
    w.step(1);
    EXPECT_TRUE(flight.active_self());
    EXPECT_FALSE(dial.active_self());
    w.run_for(4.5);
    EXPECT_FALSE(flight.active_self());
    EXPECT_TRUE(dial.active_self());
}

}  // namespace
}  // namespace pc::test
