/*
 * Holds the shipped content to the limits a player should feel: each bike is measured on simulated
 * physics against its class, and bike prices are weighed against mission pay. The table in
 * limits() serves twice, as the list of classes that have to exist and as the ranges each one is
 * held to. Every test loads the content afresh from the source tree.
 */
#include "content/content_data.hpp"

#include "platform/vehicles/motorbike_trial.hpp"
#include "support/physics_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace pc {
namespace {

// Built from a compile-time source path, so the tests do not depend on the working directory.
const std::filesystem::path kShipped = std::filesystem::path(PELLACOURT_SOURCE_DIR) / "assets" / "content";

// What a rider of each class expects of it, ridden on real physics.
struct ClassLimits {
    // Both ends are enforced: a bike that is too quick for its class fails just as a slow one
    // does.
    float fastest_0_100_s, slowest_0_100_s;
    float min_top_kmh, max_top_kmh;
    float widest_circle_at_60_m;
};

// Built once on the first call and then shared. The scooter's row, for example, asks for 0 to 100
// in 6.5 to 8 seconds and a top speed of 90 to 120 km/h.
const std::map<std::string, ClassLimits, std::less<>>& limits() {
    static const std::map<std::string, ClassLimits, std::less<>> table{
        {"scooter", {6.5f, 8, 90, 120, 60}},        {"naked", {3, 4.5f, 170, 230, 45}},
        {"cafe racer", {3.5f, 5.5f, 160, 210, 45}}, {"dirt bike", {3.5f, 6, 110, 160, 60}},
        {"chopper", {4.5f, 7, 140, 200, 60}},       {"tourer", {3.5f, 5, 190, 240, 50}},
        {"sport", {2.8f, 3.6f, 240, 275, 35}},      {"superbike", {2, 3, 270, 290, 35}},
        {"special", {2.5f, 3.5f, 220, 280, 35}},
    };
    return table;
}

// Known classes, no repeats and an equal count together prove exactly one bike for each row of the
// table.
TEST(ShippedBikes, EveryClassIsThereOnce) {
    const GameContent c = load_content(kShipped);
    std::set<std::string> classes;
    for (const BikeContent& b : c.bikes) {
        EXPECT_TRUE(limits().contains(b.bike_class)) << b.name << ": " << b.bike_class;
        EXPECT_TRUE(classes.insert(b.bike_class).second) << "two bikes of class " << b.bike_class;
    }
    EXPECT_EQ(classes.size(), limits().size());
}

TEST(ShippedBikes, RideAsTheirClassPromises) {
    const GameContent c = load_content(kShipped);
    // Without bikes the loop below would pass without checking anything.
    ASSERT_FALSE(c.bikes.empty());
    test::PhysicsWorld w;
    for (const BikeContent& b : c.bikes) {
        auto it = limits().find(b.bike_class);
        // An unknown class has no limits to test against; the test above reports it.
        if (it == limits().end()) continue;
        const ClassLimits& l = it->second;
        const MotorbikeFigures f = measure_motorbike(w.engine, b.tuning);
        SCOPED_TRACE(b.name);
        EXPECT_GE(f.zero_to_100_s, l.fastest_0_100_s);
        EXPECT_LE(f.zero_to_100_s, l.slowest_0_100_s);
        EXPECT_GE(f.top_speed_kmh, l.min_top_kmh);
        EXPECT_LE(f.top_speed_kmh, l.max_top_kmh);
        // Braking limits are the same for every class, so they are not in the table.
        EXPECT_GE(f.brake_from_100_m, 25);
        EXPECT_LE(f.brake_from_100_m, 40);
        EXPECT_GT(f.circle_at_60_m, 0);
        EXPECT_LE(f.circle_at_60_m, l.widest_circle_at_60_m);
        EXPECT_LE(f.circle_at_30_m, 16);
    }
}

// The first tier's missions buy the first bike for sale after three or four of them; the dearest
// bike takes most of the career's pay.
TEST(ShippedBikes, TheFirstBikeForSaleTakesAFewMissionsAndTheDearestMostOfTheCareer) {
    const GameContent c = load_content(kShipped);
    std::vector<int> first_tier;
    int career = 0;
    for (const auto& m : c.missions) {
        if (m.tier == 0) first_tier.push_back(m.win);
        career += m.win;
    }
    // Sorting through reverse iterators puts the best-paid mission first.
    std::sort(first_tier.rbegin(), first_tier.rend());
    ASSERT_GE(first_tier.size(), 4u);
    int cheapest = 0, dearest = 0;
    for (const BikeContent& b : c.bikes) {
        // Here 0 means none found yet, so free and already owned bikes are left out.
        if (!b.owned && b.price > 0 && (cheapest == 0 || b.price < cheapest)) cheapest = b.price;
        dearest = std::max(dearest, b.price);
    }
    ASSERT_GT(cheapest, 0);
    // With best pays of 500, 400, 300 and 200, the cheapest bike has to cost more than 900 and at
    // most 1400.
    EXPECT_GT(cheapest, first_tier[0] + first_tier[1]);  // not after two missions
    EXPECT_LE(cheapest, first_tier[0] + first_tier[1] + first_tier[2] + first_tier[3]);  // but after four
    EXPECT_GT(dearest, career * 3 / 4);
    EXPECT_LE(dearest, career);
}

}  // namespace
}  // namespace pc
