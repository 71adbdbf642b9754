#include "gameplay/tilt_steering.hpp"

#include "backends/headless/held_motion_sensor.hpp"
#include "core/player_settings.hpp"
#include "platform/control_bindings.hpp"
#include "platform/prefs.hpp"
#include "support/input_feed.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pc {
namespace {

constexpr float kG = 9.81f;

// Held in landscape with its top to the left (upright reads gravity along +x), turned
// `degrees` clockwise in the player's hands.
Vec3 turned(float degrees) {
    const float r = degrees * std::numbers::pi_v<float> / 180;
    return {kG * std::cos(r), kG * std::sin(r), 0.5f};
}

TEST(TiltSteering, TheRollSteersPastTheDeadZoneUpToFullLockTheShortWayRound) {
    struct Case {
        float roll, neutral, steer;
    };
    const float span = TiltSteering::kFullLockDegrees - TiltSteering::kDeadZoneDegrees;
    for (Case c :
         {Case{0, 0, 0}, Case{2, 0, 0}, Case{-2.9f, 0, 0}, Case{14, 0, 11 / span}, Case{-14, 0, -11 / span},
          Case{25, 0, 1}, Case{80, 0, 1}, Case{-60, 0, -1}, Case{30, 20, 7 / span},
          // Across the half turn: from 170 to -175 is 15 degrees clockwise.
          Case{-175, 170, 12 / span}, Case{175, -170, -12 / span}})
        EXPECT_NEAR(TiltSteering::steer_for(c.roll, c.neutral), c.steer, 1e-4f)
            << c.roll << " from " << c.neutral;
}

TEST(TiltSteering, TheRollTurnsWithTheDeviceAndIsUnknownLyingFlat) {
    for (float d : {0.0f, 10.0f, -30.0f, 90.0f})
        EXPECT_NEAR(*TiltSteering::roll_degrees(turned(d)), d, 1e-3f) << d;
    EXPECT_FALSE(TiltSteering::roll_degrees({0.4f, 0.3f, kG}));   // on a table
    EXPECT_FALSE(TiltSteering::roll_degrees({0, 0, 0}));          // in free fall, or a dead sensor
    EXPECT_TRUE(TiltSteering::roll_degrees({0, kG * 0.5f, kG}));  // leaning back, still upright enough
}

struct TiltWorld : ::testing::Test {
    test::TestWorld w;
    test::InputFeed feed{w.engine};  // the device: before the bindings, as in the game
    ControlBindings bindings;
    HeldMotionSensor sensor;

    void start(bool on, float neutral = 0) {
        w.prefs().set_int(PlayerSettings::kTiltSteeringKey, on ? 1 : 0);
        w.prefs().set_float(PlayerSettings::kTiltNeutralKey, neutral);
        w.engine.set_service<MotionSensor>(&sensor);
        w.engine.set_service<ControlBindings>(&bindings);
        w.engine.add_system(bindings);
        w.spawn("Bike").add_component<TiltSteering>();
        w.step();
    }
    void TearDown() override { w.engine.remove_system(bindings); }
    float steer() { return w.engine.input().control("steer"); }
};

TEST_F(TiltWorld, TurningTheDeviceSteersFromTheCalibratedPoseAndKeysWinOverIt) {
    start(true, 10);
    sensor.hold(turned(10 + 14));
    w.step();
    EXPECT_NEAR(steer(), 0.5f, 1e-3f);
    sensor.hold(turned(10 - 2));
    w.step();
    EXPECT_EQ(steer(), 0);
    // A steering key held over a tilt to the right steers left; let go, the tilt steers again.
    sensor.hold(turned(10 + 30));
    feed.next_frame([](Input& in) { in.key_event("a", true); });
    w.step();
    EXPECT_EQ(steer(), -1);
    feed.next_frame([](Input& in) { in.key_event("a", false); });
    w.step();
    EXPECT_EQ(steer(), 1);
    // Laid flat, or the sensor gone: the tilt lets go of the steering.
    sensor.hold(Vec3{0, 0, kG});
    w.step();
    EXPECT_EQ(steer(), 0);
    sensor.hold(turned(10 + 30));
    w.step();
    sensor.hold(std::nullopt);
    w.step();
    EXPECT_EQ(steer(), 0);
}

TEST_F(TiltWorld, SwitchedOffTheTiltLeavesTheSteeringAlone) {
    start(false);
    w.engine.input().set_control("steer", 0.25f);  // a script's hold
    sensor.hold(turned(40));
    w.step(3);
    EXPECT_EQ(steer(), 0.25f);
}

}  // namespace
}  // namespace pc
