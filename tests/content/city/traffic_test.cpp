#include "content/city/traffic.hpp"

#include "backends/bullet/bullet_physics.hpp"
#include "content/city/city_scene.hpp"
#include "content/content_data.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/spatial_audio.hpp"
#include "platform/rigidbody.hpp"
#include "platform/scene.hpp"
#include "platform/vehicles/car_controller.hpp"
#include "support/physics_world.hpp"
#include "support/test_world.hpp"
#include "world/item_activator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

namespace pc {
namespace {

// Five minutes of forty cars is minutes of work under a sanitizer, which looks for faults of
// memory and threads that the first half minute already shows; the unsanitized build drives it all.
constexpr int kDrivenSeconds = PELLACOURT_SANITIZED ? 30 : 300;

const std::filesystem::path kContent = std::filesystem::path(PELLACOURT_SOURCE_DIR) / "assets" / "content";

// The footprints of the buildings, by 100 m cell, so a car's position is checked against the
// few that stand near it.
struct Footprints {
    std::map<std::pair<int, int>, std::vector<const Building*>> cells;
    static std::pair<int, int> cell(Vec2 p) {
        return {static_cast<int>(std::floor(p.x / 100)), static_cast<int>(std::floor(p.y / 100))};
    }
    explicit Footprints(const City& c) {
        for (const Building& b : c.buildings)
            for (Vec2 corner : {b.min, b.max, Vec2{b.min.x, b.max.y}, Vec2{b.max.x, b.min.y}})
                if (auto& list = cells[cell(corner)]; list.empty() || list.back() != &b) list.push_back(&b);
    }
    [[nodiscard]] const Building* inside(Vec2 p) const {
        auto it = cells.find(cell(p));
        if (it == cells.end()) return nullptr;
        for (const Building* b : it->second)
            if (p.x > b->min.x && p.x < b->max.x && p.y > b->min.y && p.y < b->max.y) return b;
        return nullptr;
    }
};

// The generated city's colliders under real Bullet, an eye at the centre and 40 cars.
class Traffic : public ::testing::Test {
protected:
    void start(float sleep_distance) {
        ASSERT_TRUE(content.city.plan.has_value());
        city = &generated_city(*content.city.plan);
        Scene& s = w.engine.active_scene();
        auto& activator = w.spawn("ItemActivator").add_component<ItemActivator>();
        build_city_scene(s, w.spawn("City"), *content.city.plan, *city, activator);
        eye = &w.spawn("Eye");
        eye->transform().set_position({0, 2, 0});
        traffic = &w.spawn("Traffic").add_component<TrafficSystem>();
        traffic->city = city;
        traffic->player = *eye;
        traffic->sleep_distance = sleep_distance;
        traffic->spawn(s, traffic->game_object(), 40, {0, 0});
        ASSERT_EQ(traffic->cars().size(), 40u);
    }

    const GameContent content = load_content(kContent);
    test::TestWorld w;
    BulletPhysics physics{w.engine};
    const City* city = nullptr;
    GameObject* eye = nullptr;
    TrafficSystem* traffic = nullptr;
};

TEST_F(Traffic, KeepsToTheRoadsAndNeverEntersABuildingOverFiveMinutes) {
    // No car stands still here: those near drive on their wheels, those farther glide along
    // their lanes, and both ways of moving are watched.
    ASSERT_NO_FATAL_FAILURE(start(TrafficSystem{}.respawn_distance));
    ASSERT_LT(traffic->drive_distance, traffic->sleep_distance);
    const Footprints footprints(*city);

    int off_road = 0, samples = 0;
    for (int second = 0; second < kDrivenSeconds; ++second) {
        w.run_for(1.0, 0.02);
        for (const auto& car : traffic->cars()) {
            const Vec3 p = car.object->transform().position();
            const Vec2 q{p.x, p.z};
            ASSERT_EQ(footprints.inside(q), nullptr)
                << car.object->name() << " at " << q.x << ", " << q.y << " after " << second << " s";
            // Off the road is up on a block's pavement or a lawn: everything else at ground level
            // is asphalt.
            const auto on = [&](const Area& a) {
                return q.x > a.min.x && q.x < a.max.x && q.y > a.min.y && q.y < a.max.y;
            };
            const bool on_road = std::none_of(city->blocks.begin(), city->blocks.end(), on) &&
                                 std::none_of(city->parks.begin(), city->parks.end(), on);
            off_road += on_road ? 0 : 1;
            ++samples;
        }
    }
    // A car may clip a corner in a tight turn; it may not leave the roads.
    EXPECT_LT(off_road, samples / 100) << off_road << " of " << samples;
    for (const auto& car : traffic->cars())
        EXPECT_GT(car.travelled, kDrivenSeconds) << car.object->name() << " hardly moved";
}

// Every car is heard from where it drives: a looping engine placed about the listener.
TEST_F(Traffic, EveryCarCarriesAnEngineHeardFromWhereItIs) {
    ASSERT_NO_FATAL_FAILURE(start(TrafficSystem{}.sleep_distance));
    for (const auto& car : traffic->cars()) {
        GameObject* sound = car.object ? car.object->find_child("EngineSound") : nullptr;
        ASSERT_TRUE(sound);
        EXPECT_TRUE(sound->get_component<SpatialAudio>());
        const auto* source = sound->get_component<AudioSource>();
        ASSERT_TRUE(source);
        EXPECT_TRUE(source->loop);
        EXPECT_TRUE(source->clip);
    }
}

// Far from the player a car stands still as a kinematic body; near again, it drives on.
TEST_F(Traffic, FarCarsSleepAndWakeWhenThePlayerComes) {
    ASSERT_NO_FATAL_FAILURE(start(150));
    w.run_for(2.0, 0.02);
    const auto far = [&](const TrafficSystem::Car& c) {
        const Vec3 p = c.object->transform().position();
        return Vec2{p.x, p.z}.length() > traffic->sleep_distance;
    };
    const auto sleeper = std::find_if(traffic->cars().begin(), traffic->cars().end(), far);
    ASSERT_NE(sleeper, traffic->cars().end());
    const GameObject& car = *sleeper->object;
    EXPECT_TRUE(car.get_component<Rigidbody>()->is_kinematic);
    const Vec3 parked = car.transform().position();
    w.run_for(3.0, 0.02);
    EXPECT_LT((car.transform().position() - parked).length(), 0.01f);

    eye->transform().set_position(parked + Vec3{0, 2, 0});
    w.run_for(5.0, 0.02);
    EXPECT_FALSE(car.get_component<Rigidbody>()->is_kinematic);
    EXPECT_GT((car.transform().position() - parked).length(), 10);
}

// One straight avenue on a flat floor, a car in its lane and a bike: what a car does about a
// bike, without the rest of a city.
struct BikeRoad {
    // Where the bike waits, off the road, until a test puts it somewhere.
    static constexpr Vec3 kAside{60, 0.8f, 0};

    BikeRoad() {
        // A second road, far off, is where a car wedged for long would be moved to.
        road.nodes = {{{0, -400}}, {{0, 400}}, {{420, -400}}, {{420, 400}}};
        road.edges = {{0, 1, RoadKind::Avenue, 1}, {2, 3, RoadKind::Avenue, 1}};
        w.ground(600);
        traffic = &w.spawn("Traffic").add_component<TrafficSystem>();
        traffic->city = &road;
        bike = &w.body("Bike", kAside, {0.8f, 1.2f, 2.2f}, 220);
        traffic->obstacles.emplace_back(bike->game_object());
        eye = &w.spawn("Eye");
        eye->transform().set_position({0, 2, 0});
        eye->transform().set_rotation(Quat::euler(0, -90, 0));  // looking away from the far road
        traffic->player = *eye;
        // Spawned round a point 40 m to the side, too far from the other road: the car stands
        // in the middle of this one.
        traffic->spawn(w.engine.active_scene(), traffic->game_object(), 1, {-40, 0});
        EXPECT_EQ(traffic->cars().size(), 1u);
    }
    [[nodiscard]] const TrafficSystem::Car& car() const { return traffic->cars().front(); }
    [[nodiscard]] Vec3 car_at() const { return car().object->transform().position(); }
    [[nodiscard]] float car_speed() const {
        return car().object->get_component<CarController>()->forward_speed();
    }
    // Where the car's lane is, `along` m ahead of the car and `side` m to its right.
    [[nodiscard]] Vec3 from_car(float along, float side) const {
        const Transform& t = car().object->transform();
        Vec3 p = t.position() + t.forward() * along + t.right() * side;
        p.y = 0.8f;
        return p;
    }
    // Metres from the car's lane's line.
    [[nodiscard]] float off_lane() const {
        const Vec2 a = traffic->lane_point(car().edge, car().forward, car().lane, 0);
        const Vec2 d = traffic->direction(car().edge, car().forward);
        const Vec3 p = car_at();
        return std::abs((p.x - a.x) * d.y - (p.z - a.y) * d.x);
    }

    City road;
    test::PhysicsWorld w;
    TrafficSystem* traffic = nullptr;
    Rigidbody* bike = nullptr;
    GameObject* eye = nullptr;
};

TEST(TrafficAndBike, ACarStopsBehindABikeStandingInItsLaneAndWaits) {
    BikeRoad r;
    r.w.run_for(4.0, 0.02);  // up to its speed
    ASSERT_GT(r.car_speed(), 8);
    r.bike->transform().set_position(r.from_car(45, 0));
    const Vec3 bike_at = r.bike->transform().position();
    r.w.run_for(8.0, 0.02);
    EXPECT_LT(std::abs(r.car_speed()), 0.3f);
    const float gap = dot(bike_at - r.car_at(), r.car().object->transform().forward());
    EXPECT_GT(gap, 3.5f) << "stopped too close";
    EXPECT_LT(gap, 12) << "stopped too far back";
    const Vec3 moved = r.bike->transform().position() - bike_at;
    EXPECT_LT(Vec2(moved.x, moved.z).length(), 0.1f) << "the bike was pushed";
    // A bike standing in the way for long is waited for, not mistaken for a car wedged.
    const Vec3 waited = r.car_at();
    r.w.run_for(25.0, 0.02);
    EXPECT_LT((r.car_at() - waited).length(), 1);
    // The bike gone, the car drives on.
    r.bike->transform().set_position(BikeRoad::kAside);
    r.w.run_for(4.0, 0.02);
    EXPECT_GT(r.car_speed(), 6);
}

// Where a standing bike is, from the car driving up at its avenue's speed, and whether the car
// brakes for it.
TEST(TrafficAndBike, BrakesForABikeInItsLaneAheadOnly) {
    struct Case {
        const char* where;
        float along, side;
        bool brakes;
    };
    const Case cases[] = {
        {"ahead in the lane", 40, 0, true},
        {"ahead, astride the lane's edge", 40, 1.8f, true},
        {"in the other lane", 40, -3.5f, false},
        {"on the pavement", 40, 5, false},
        {"behind", -15, 0, false},
        {"far ahead", 140, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        BikeRoad fresh;
        fresh.w.run_for(4.0, 0.02);
        const float before = fresh.car_speed();
        ASSERT_GT(before, 8);
        fresh.bike->transform().set_position(fresh.from_car(c.along, c.side));
        fresh.w.run_for(2.0, 0.02);
        EXPECT_EQ(fresh.car_speed() < before - 2, c.brakes)
            << "speed " << before << " -> " << fresh.car_speed();
    }
}

// A bike riding across the road in front of the car is braked for before it is in the lane.
TEST(TrafficAndBike, BrakesForABikeAboutToCrossItsLane) {
    BikeRoad r;
    r.w.run_for(4.0, 0.02);
    const float before = r.car_speed();
    ASSERT_GT(before, 8);
    const Transform& t = r.car().object->transform();
    r.bike->transform().set_position(r.from_car(20, -9));
    r.bike->set_velocity(t.right() * 6);
    r.w.steps(30);  // 0.6 s: still short of the lane
    EXPECT_LT(r.car_speed(), before - 2);
    EXPECT_LT(dot(r.bike->transform().position() - r.car_at(), t.right()), -4);
}

TEST(TrafficAndBike, ACarABikeRunsIntoStopsThenDrivesOnAlongItsLane) {
    BikeRoad r;
    r.w.run_for(4.0, 0.02);
    ASSERT_GT(r.car_speed(), 8);
    // The bike comes in from the side at 9 m/s into the car's flank.
    const Transform& t = r.car().object->transform();
    r.bike->transform().set_position(r.car_at() + t.forward() * 8 + t.right() * -6 +
                                     Vec3{0, 0.8f - r.car_at().y, 0});
    r.bike->set_velocity(t.right() * 9 + t.forward() * 2);
    for (int i = 0; i < 100 && r.car().knocks == 0; ++i) r.w.steps(1);
    ASSERT_GE(r.car().knocks, 1);
    r.bike->transform().set_position(BikeRoad::kAside);  // the bike lies clear of the road
    r.bike->set_velocity({});
    // Standing, it blinks its hazard lights.
    int lit = 0, dark = 0;
    for (int i = 0; i < 100; ++i) {
        r.w.steps(1);
        const GameObject* lights = r.car().hazards.get();
        (lights && lights->active_self() ? lit : dark) += 1;
    }
    EXPECT_LT(std::abs(r.car_speed()), 0.5f) << "not stopped after the knock";
    EXPECT_GT(lit, 20);
    EXPECT_GT(dark, 20);
    r.w.run_for(6.0, 0.02);
    EXPECT_GT(r.car_speed(), 6) << "not driving on";
    ASSERT_TRUE(r.car().hazards);
    EXPECT_FALSE(r.car().hazards->active_self()) << "the hazard lights stayed on";
    EXPECT_LT(r.off_lane(), 1.0f) << "not back in its lane";
    EXPECT_LT(std::abs(r.car_at().x), 7.0f) << "off the road";
}

// A car's engine is heard up to its sound's far distance; beyond it the sound is switched off,
// and on again when the player comes back within hearing.
TEST(TrafficAndBike, AnEngineSoundsOnlyWithinHearing) {
    BikeRoad r;
    r.w.steps(2);
    const GameObject* sound = r.car().sound.get();
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->active_self());
    const float hearing = sound->get_component<SpatialAudio>()->far_distance;
    const Vec3 car = r.car_at();
    for (auto [away, heard] : {std::pair{hearing + 30, false}, std::pair{hearing - 20, true}}) {
        r.eye->transform().set_position(car + Vec3{-away, 2, 0});
        r.w.steps(2);
        EXPECT_EQ(sound->active_self(), heard) << away << " m away";
    }
}

}  // namespace
}  // namespace pc
