/*
 * Rides a motorbike into a wall in a simulated physics world and counts the calls that reach the
 * rumble service. A recording service takes the place of the pad, and one helper builds the scene,
 * so a test chooses just the speed and the rumble setting.
 */
#include "gameplay/crash_rumble.hpp"

#include "core/player_settings.hpp"
#include "gameplay/vehicle_gameplay_handler.hpp"
#include "platform/rigidbody.hpp"
#include "platform/rumble.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "support/physics_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

struct RecordingRumble final : Rumble {
    int calls = 0;
    float strength = 0;
    void rumble(float s, float) override {
        ++calls;
        strength = s;
    }
};

// The player's bike ridden into a wall at `speed` m/s, with rumble on or off in the settings.
int rumbles_riding_into_a_wall(float speed, bool rumble_on) {
    test::PhysicsWorld w;
    RecordingRumble pads;
    w.engine.set_service<Rumble>(&pads);
    w.prefs().set_int(PlayerSettings::kRumbleKey, rumble_on ? 1 : 0);
    w.ground(2000);
    GameObject& bike = w.spawn_inactive("Bike");
    bike.transform().set_position({0, 0.8f, 0});
    add_motorbike(bike, {.name = "fast", .acceleration = 9, .top_speed = 45});
    bike.set_active(true);
    auto& handler = w.spawn_inactive("VehicleGameplayHandler").add_component<VehicleGameplayHandler>();
    handler.CurrentPlayer = bike;
    handler.game_object().add_component<CrashRumble>();
    handler.game_object().set_active(true);
    w.run_for(1);
    w.box("Wall", {0, 2, 12}, {12, 4, 0.5f});
    bike.get_component<Rigidbody>()->set_velocity(bike.transform().forward() * speed);
    // At 30 m/s the 12 m to the wall take about 0.4 s; at 4 m/s they take close to these three
    // seconds.
    w.run_for(3);
    // Instance is static and outlives the local world, so it is cleared before the handler it
    // refers to is destroyed.
    VehicleGameplayHandler::Instance = {};
    return pads.calls;
}

TEST(CrashRumble, AThrowDownShakesThePadOnceAndNothingElseDoes) {
    EXPECT_EQ(rumbles_riding_into_a_wall(30, true), 1);
    EXPECT_EQ(rumbles_riding_into_a_wall(4, true), 0);  // a soft bump
    EXPECT_EQ(rumbles_riding_into_a_wall(30, false), 0);
}

}  // namespace
}  // namespace pc
