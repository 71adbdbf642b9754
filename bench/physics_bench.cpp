#include "backends/bullet/bullet_physics.hpp"
#include "backends/sqlite/sqlite_prefs.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/rigidbody.hpp"
#include "platform/vehicles/ai_driver.hpp"
#include "platform/vehicles/car_controller.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace pc {
namespace {

// A city block grid of 2,000 static boxes on a floor, the player's bike riding down a street
// and five AI cars each driving its own loop round a block.
struct City {
    LogCapture quiet;
    std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open_in_memory();
    Engine engine;
    std::unique_ptr<BulletPhysics> physics;

    City() {
        engine.set_prefs(*prefs);
        physics = std::make_unique<BulletPhysics>(engine);
        GameObject& floor = engine.create("Ground");
        floor.transform().set_position({0, -0.5f, 0});
        floor.add_component<BoxCollider>().size = {2000, 1, 2000};
        constexpr int kSide = 45;  // 45 × 45 = 2,025 lots, 2,000 with buildings
        constexpr float kPitch = 30;
        int placed = 0;
        for (int i = 0; i < kSide && placed < 2000; ++i)
            for (int j = 0; j < kSide && placed < 2000; ++j, ++placed) {
                GameObject& b = engine.create("Building" + std::to_string(placed));
                float h = 6 + static_cast<float>((i * 7 + j * 13) % 25);
                b.transform().set_position({(i - kSide / 2) * kPitch, h / 2, (j - kSide / 2) * kPitch});
                b.add_component<BoxCollider>().size = {18, h, 18};
            }
        // Streets run between the blocks at odd multiples of half the pitch.
        GameObject& bike = engine.create("Bike");
        bike.transform().set_position({15, 0.7f, -300});
        add_motorbike(bike, MotorbikeTuning{.top_speed = 45}).forward_input = 1;
        for (int c = 0; c < 5; ++c) {
            GameObject& car = engine.create("AICar" + std::to_string(c));
            float x = -75 + c * 30.0f + 15;
            car.transform().set_position({x, 0.7f, -45});
            add_car(car).start_engine();
            auto& driver = car.add_component<AiDriver>();
            for (Vec3 p : {Vec3{x, 0, 45}, Vec3{x + 30, 0, 45}, Vec3{x + 30, 0, -45}, Vec3{x, 0, -45}}) {
                GameObject& wp = engine.create("Waypoint");
                wp.transform().set_position(p);
                driver.waypoints.emplace_back(wp);
            }
        }
        for (int i = 0; i < 100; ++i) engine.frame(0.02);  // settle and get moving
    }
};

// One engine frame of exactly one fixed step: the vehicles' fixed updates (wheel rays,
// forces, the AI) and the physics step with its trigger and contact reports.
void BM_FrameWithOnePhysicsStep(benchmark::State& state) {
    City city;
    for (auto _ : state) city.engine.frame(0.02);
    state.counters["static_colliders"] = static_cast<double>(city.physics->static_collider_count());
}
BENCHMARK(BM_FrameWithOnePhysicsStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The physics step alone.
void BM_PhysicsStep(benchmark::State& state) {
    City city;
    for (auto _ : state) city.physics->fixed_step(city.engine, 0.02f);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace pc
