/*
 * Bakes the generated city into a picture and compares its pixels with the city's own geometry and
 * the colours of the look. The shipped plan is loaded once and shared by the tests that need a
 * real city. World points go through a lookup that turns them into pixels, and look colours are
 * cut to the same three bytes, so the two compare directly. The last tests cover the kept texture
 * and sizes of zero.
 */
#include "content/city/city_map.hpp"

#include "content/content_data.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace pc {
namespace {

const CityPlan& shipped_plan() {
    static const GameContent c =
        load_content(std::filesystem::path(PELLACOURT_SOURCE_DIR) / "assets" / "content");
    // EXPECT rather than ASSERT, since ASSERT returns without a value and would not compile here;
    // a missing plan is recorded as a failure and the fallback is returned.
    EXPECT_TRUE(c.city.plan.has_value());
    static const CityPlan fallback;
    return c.city.plan ? *c.city.plan : fallback;
}

constexpr int kSize = 512;

struct Pixel {
    std::uint8_t r, g, b;
    bool operator==(const Pixel&) const = default;
};

// World -half..half maps onto the picture with y flipped, as row 0 is north: with half 100 and 512
// pixels, (50, 50) is column 384, row 128. The point must lie inside the square, as x = half would
// give column 512, one past the last.
Pixel at(const Texture& t, Vec2 world, float half) {
    const int x = static_cast<int>((world.x + half) / (2 * half) * static_cast<float>(t.width));
    const int y = static_cast<int>((half - world.y) / (2 * half) * static_cast<float>(t.height));
    const std::uint8_t* p = &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4];
    return {p[0], p[1], p[2]};
}

Pixel of(Color c) {
    // Rounds to the nearest byte, so 0.5 becomes 128; alpha is left out.
    auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
    return {b(c.r), b(c.g), b(c.b)};
}

TEST(CityMap, TheSameCityGivesTheSameBytesAndAnotherSeedOthers) {
    // A copy, so that changing the seed leaves the shared plan as it was.
    CityPlan plan = shipped_plan();
    const Texture a = bake_city_map(generate_city(plan), plan.half_size, kSize);
    const Texture b = bake_city_map(generate_city(plan), plan.half_size, kSize);
    ASSERT_TRUE(a.valid());
    EXPECT_EQ(a.width, kSize);
    EXPECT_EQ(a.rgba, b.rgba);
    plan.seed += 1;
    const Texture c = bake_city_map(generate_city(plan), plan.half_size, kSize);
    EXPECT_NE(a.rgba, c.rgba);
}

// North is the top row: the ring road, the avenues, a building and the canal (in the north half)
// each show in their colour where the city has them.
TEST(CityMap, RoadsBuildingsAndWaterStandWhereTheCityHasThem) {
    const CityPlan& plan = shipped_plan();
    const City city = generate_city(plan);
    const CityMapLook look;
    const Texture t = bake_city_map(city, plan.half_size, kSize, look);
    int ring = 0, avenue = 0;
    for (const RoadEdge& e : city.edges) {
        const Vec2 mid = (city.nodes[e.a].position + city.nodes[e.b].position) * 0.5f;
        if (e.kind == RoadKind::Ring) ring += at(t, mid, plan.half_size) == of(look.ring);
        // Weaker than the ring's check: anything but bare ground counts.
        if (e.kind == RoadKind::Avenue) avenue += at(t, mid, plan.half_size) != of(look.ground);
    }
    EXPECT_GT(ring, 0);
    EXPECT_GT(avenue, 0);
    // A large building's middle, far from any road.
    const Building* big = nullptr;
    for (const Building& b : city.buildings)
        if (!big ||
            (b.max.x - b.min.x) * (b.max.y - b.min.y) > (big->max.x - big->min.x) * (big->max.y - big->min.y))
            big = &b;
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(at(t, (big->min + big->max) * 0.5f, plan.half_size), of(look.building));
    EXPECT_EQ(at(t, (city.water_min + city.water_max) * 0.5f, plan.half_size), of(look.water));
}

// Drawn once per city and look: a scene loaded again, or after a worker drew it, takes the same.
TEST(CityMap, IsKeptForTheSameCityAndLookAndDrawnAgainForAnother) {
    const CityPlan& plan = shipped_plan();
    const City& city = generated_city(plan);
    const CityMapLook look;
    const TexturePtr a = city_map(city, plan.half_size, 64, look);
    ASSERT_TRUE(a && a->valid());
    EXPECT_FALSE(a->mipmaps);
    // Compares the pointers, not the pixels: the second call must return the very same texture.
    EXPECT_EQ(city_map(city, plan.half_size, 64, look), a);
    CityMapLook other = look;
    other.street = {1, 0, 0, 1};
    const TexturePtr b = city_map(city, plan.half_size, 64, other);
    EXPECT_NE(b, a);
    EXPECT_NE(b->rgba, a->rgba);
    EXPECT_EQ(a->rgba, bake_city_map(city, plan.half_size, 64, look).rgba);
}

TEST(CityMap, AnEmptySizeGivesNoPicture) {
    EXPECT_FALSE(bake_city_map(City{}, 100, 0).valid());
    EXPECT_FALSE(bake_city_map(City{}, 0, 64).valid());
    EXPECT_TRUE(bake_city_map(City{}, 100, 4).valid());
}

}  // namespace
}  // namespace pc
