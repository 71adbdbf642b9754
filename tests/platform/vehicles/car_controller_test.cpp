/*
 * Runs a simulated car in a physics world step by step and checks where it ends up, how fast it
 * moves and what it reports. Each test builds its own CarWorld, sets inputs or waypoints, starts
 * the engine if the car is to drive, then steps the world and reads the car, its driver and its
 * rigidbody. Two tests send another body into the parked car and listen for its damage signal.
 */
#include "platform/vehicles/car_controller.hpp"

#include "platform/vehicles/ai_driver.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "support/physics_world.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

// The car is spawned inactive so that its parts and the driver are in place before it is switched
// on. The driver has no waypoints until a test adds some.
struct CarWorld : test::PhysicsWorld {
    CarWorld() {
        ground();
        GameObject& g = spawn_inactive("AICar");
        g.transform().set_position({0, 0.7f, 0});
        car = &add_car(g);
        driver = &g.add_component<AiDriver>();
        g.set_active(true);
        rb = g.get_component<Rigidbody>();
    }
    void square_path(float half) {
        // With half = 20 the corners are (0, 20), (20, 20), (20, -20) and (0, -20) in x and z, so
        // the loop is 20 m wide and 40 m long.
        for (Vec3 p : {Vec3{0, 0, half}, Vec3{half, 0, half}, Vec3{half, 0, -half}, Vec3{0, 0, -half}}) {
            GameObject& wp = spawn("Waypoint" + std::to_string(driver->waypoints.size()));
            wp.transform().set_position(p);
            driver->waypoints.emplace_back(wp);
        }
    }
    CarController* car;
    AiDriver* driver;
    Rigidbody* rb;
};

TEST(CarController, StandsOnItsWheelsAndStaysPutWithTheEngineOff) {
    CarWorld w;
    w.car->throttle_input = 1;
    w.run_for(2);
    EXPECT_TRUE(w.car->grounded());
    EXPECT_LT(w.rb->velocity().length(), 0.1f);
}

TEST(CarController, WithTheEngineStartedThrottleDrivesIt) {
    CarWorld w;
    w.car->start_engine();
    w.car->throttle_input = 1;
    w.run_for(3);
    EXPECT_GT(w.car->forward_speed(), 8);
    EXPECT_GT(dot(w.car->transform().up(), Vec3::up()), 0.98f);
}

TEST(AiDriver, DrivesAClosedLoopOfWaypointsInOrder) {
    CarWorld w;
    w.square_path(30);
    w.car->start_engine();
    // An index is added when it changes, so nine entries are the start and eight changes: 0 1 2 3
    // 0 1 2 3 0, two full laps.
    std::vector<int> visited{w.driver->current_waypoint};
    for (int i = 0; i < 3600 && w.driver->laps() < 2; ++i) {
        w.steps(1);
        if (w.driver->current_waypoint != visited.back()) visited.push_back(w.driver->current_waypoint);
    }
    EXPECT_EQ(w.driver->laps(), 2);
    ASSERT_GE(visited.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(visited[i], static_cast<int>(i % 4));
    EXPECT_GT(dot(w.car->transform().up(), Vec3::up()), 0.95f);
}

TEST(AiDriver, AnOpenPathEndsWithTheCarBraking) {
    CarWorld w;
    w.square_path(20);
    w.driver->loop = false;
    w.car->start_engine();
    w.run_for(60);
    EXPECT_TRUE(w.driver->finished());
    EXPECT_LT(w.rb->velocity().length(), 0.5f);
}

TEST(AiDriver, AWaypointIndexOutsideThePathStartsFromTheFirstWithALogLine) {
    CarWorld w;
    w.square_path(20);
    // The path has indices 0 to 3. Two steps with a single log line show that the index is
    // corrected, not reported again at each step.
    w.driver->current_waypoint = 9;
    w.car->start_engine();
    w.steps(2);
    EXPECT_EQ(w.driver->current_waypoint, 0);
    EXPECT_EQ(w.log.count("waypoint 9"), 1);
}

TEST(AiDriver, StopsShortOfACarStandingInItsWayThenEdgesOnWhenKeptWaiting) {
    CarWorld w;
    GameObject& goal = w.spawn("Goal");
    goal.transform().set_position({0, 0, 200});
    w.driver->waypoints.emplace_back(goal);
    w.driver->loop = false;
    GameObject& other = w.spawn_inactive("Parked");
    other.transform().set_position({0, 0.7f, 30});
    add_car(other);
    other.set_active(true);
    w.car->start_engine();
    w.run_for(8);
    const float gap = other.transform().position().z - w.car->transform().position().z;
    // The gap runs between the two objects' positions, so 4.4 m of it is bodywork and the free
    // space must be between 1 and 8 m.
    EXPECT_GT(gap, 4.4f + 1);  // bumpers apart
    EXPECT_LT(gap, 4.4f + 8);
    EXPECT_LT(w.rb->velocity().length(), 0.5f);
    // Nose to nose for good would stop both for ever: after a while it moves on.
    const float waited_at = w.car->transform().position().z;
    w.run_for(6);
    EXPECT_GT(w.car->transform().position().z, waited_at + 3);
}

struct Blow {
    Collider* other;
    float impact;
};

TEST(CarController, ARamAboveTheThresholdDentsTheBodyAndIsAnnouncedOnce) {
    CarWorld w;
    w.run_for(1);
    GameObject& b = w.spawn_inactive("Bike");
    b.transform().set_position({-15, 0.7f, 0});
    // A yaw of 90 degrees points the bike along +x, so the velocity set below carries it forwards
    // into the car's side.
    b.transform().set_euler_angles({0, 90, 0});
    add_motorbike(b);
    b.set_active(true);
    std::vector<Blow> blows;
    auto& listener = w.spawn("Listener").add_component<test::TriggerLog>();
    w.car->on_collision_damage.connect(listener, [&](Collider& other, float impact) {
        blows.push_back({&other, impact});
    });
    b.get_component<Rigidbody>()->set_velocity({15, 0, 0});
    w.run_for(2);
    ASSERT_EQ(blows.size(), 1u);
    EXPECT_EQ(blows[0].other, b.get_component<BoxCollider>());
    // The tolerance leaves room for speed lost on the way to the car.
    EXPECT_NEAR(blows[0].impact, 15 * w.car->impact_scale, 3);
    EXPECT_LT(w.car->condition, 1);
    w.car->repair();
    EXPECT_FLOAT_EQ(w.car->condition, 1);
}

TEST(CarController, AGentleTouchIsNoDamage) {
    CarWorld w;
    w.run_for(1);
    Rigidbody& crate = w.body("Crate", {-3, 0.9f, 0}, {1, 1, 1}, 20);
    int blows = 0;
    auto& listener = w.spawn("Listener").add_component<test::TriggerLog>();
    w.car->on_collision_damage.connect(listener, [&](Collider&, float) { ++blows; });
    crate.set_velocity({1.5f, 0, 0});
    w.run_for(2);
    EXPECT_EQ(blows, 0);
    EXPECT_FLOAT_EQ(w.car->condition, 1);
}

}  // namespace
}  // namespace pc
