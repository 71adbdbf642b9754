#include "content/city/traffic.hpp"

#include "backends/bullet/bullet_physics.hpp"
#include "content/city/city_scene.hpp"
#include "content/content_data.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/spatial_audio.hpp"
#include "platform/rigidbody.hpp"
#include "platform/scene.hpp"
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

}  // namespace
}  // namespace pc
