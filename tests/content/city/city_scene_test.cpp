#include "content/city/city_scene.hpp"

#include "content/content_data.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/render_quality.hpp"
#include "platform/scene.hpp"
#include "support/test_world.hpp"
#include "world/item_activator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace pc {
namespace {

const std::filesystem::path kContent = std::filesystem::path(PELLACOURT_SOURCE_DIR) / "assets" / "content";

// Each object of a built city as a line: its path, where it stands, what it draws and collides with.
std::vector<std::string> describe(Scene& s) {
    std::vector<std::string> out;
    for (GameObject* g : s.all_objects()) {
        const Vec3 p = g->transform().position();
        std::string line =
            g->name() + " " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
        if (auto* r = g->get_component<MeshRenderer>())
            line += " mesh " + std::to_string(r->mesh ? r->mesh->indices.size() : 0) + " " +
                    (r->material ? r->material->name : "");
        if (auto* c = g->get_component<MeshCollider>())
            line += " solid " + std::to_string(c->mesh.value() ? c->mesh.value()->indices.size() : 0);
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> build(const CityPlan& plan) {
    test::TestWorld w;
    auto& activator = w.spawn("ItemActivator").add_component<ItemActivator>();
    build_city_scene(w.engine.active_scene(), w.spawn("City"), plan, generated_city(plan), activator);
    return describe(w.engine.active_scene());
}

// The meshes made ahead on a worker are the ones a build on the spot makes, and a build takes
// them only once: the next one shapes its own again.
TEST(CityScene, ACityPreparedOnAWorkerBuildsAsOneBuiltOnTheSpot) {
    const GameContent content = load_content(kContent);
    ASSERT_TRUE(content.city.plan.has_value());
    const CityPlan& plan = *content.city.plan;
    const std::vector<std::string> on_the_spot = build(plan);
    ASSERT_GT(on_the_spot.size(), 100u);

    std::thread worker([&] { prepare_city(plan); });
    worker.join();
    EXPECT_EQ(build(plan), on_the_spot);
    EXPECT_EQ(build(plan), on_the_spot);
}

// The surfaces take their colours from the plan's palette, not from colours of their own.
TEST(CityScene, SurfacesAreColouredFromThePlansPalette) {
    const GameContent content = load_content(kContent);
    ASSERT_TRUE(content.city.plan.has_value());
    CityPlan plan = *content.city.plan;
    plan.palette.asphalt = {0.1f, 0.2f, 0.3f, 1};
    plan.palette.grass = {0.4f, 0.5f, 0.6f, 1};
    plan.palette.roof = {0.7f, 0.8f, 0.9f, 1};
    test::TestWorld w;
    auto& activator = w.spawn("ItemActivator").add_component<ItemActivator>();
    build_city_scene(w.engine.active_scene(), w.spawn("City"), plan, generated_city(plan), activator);
    std::map<std::string, std::set<std::tuple<float, float, float>>> seen;
    for (GameObject* g : w.engine.active_scene().all_objects())
        if (auto* r = g->get_component<MeshRenderer>(); r && r->material)
            seen[r->material->name].insert(
                {r->material->color.r, r->material->color.g, r->material->color.b});
    for (auto [name, colour] :
         {std::pair{"city_asphalt", plan.palette.asphalt}, std::pair{"city_grass", plan.palette.grass},
          std::pair{"city_roof", plan.palette.roof}}) {
        using Rgb = std::set<std::tuple<float, float, float>>;
        EXPECT_EQ(seen[name], (Rgb{{colour.r, colour.g, colour.b}})) << name;
    }
}

// A tile's props are meshes only while the player is near it: made when its group comes on
// near, let go when the activator switches it off, made again when the player comes back.
TEST(CityScene, StreetPropsAreMadeNearThePlayerAndLetGoFarFromIt) {
    const GameContent content = load_content(kContent);
    ASSERT_TRUE(content.city.plan.has_value());
    const CityPlan& plan = *content.city.plan;
    test::TestWorld w;
    GameObject& eye = w.spawn("Eye");
    eye.transform().set_position({0, 2, 0});
    auto& activator = w.spawn("ItemActivator").add_component<ItemActivator>();
    activator.distanceFromPlayer = 300;
    activator.player = eye;
    build_city_scene(w.engine.active_scene(), w.spawn("City"), plan, generated_city(plan), activator);

    std::vector<GameObject*> groups;
    for (GameObject* g : w.engine.active_scene().all_objects())
        if (g->name().starts_with("CityProps")) groups.push_back(g);
    ASSERT_GT(groups.size(), 20u);
    const auto from = [](const GameObject* g, Vec3 p) { return distance(g->transform().position(), p); };
    const auto nearest_to = [&](Vec3 p) {
        return *std::min_element(groups.begin(), groups.end(),
                                 [&](auto* a, auto* b) { return from(a, p) < from(b, p); });
    };
    const auto made = [](const GameObject* g) {
        for (const MeshRenderer* r : g->get_components_in_children<MeshRenderer>())
            if (r->mesh && !r->mesh->indices.empty()) return true;
        return false;
    };
    GameObject* home = nearest_to({0, 0, 0});
    GameObject* away = nearest_to({-1200, 0, 1200});
    ASSERT_GT(from(away, {0, 0, 0}), 1000);

    w.step();
    // Both groups are still on, as the activator has not been round yet; only the near one is made.
    EXPECT_TRUE(away->active_self());
    EXPECT_TRUE(made(home));
    EXPECT_FALSE(made(away));

    w.run_for(4.0);
    EXPECT_FALSE(away->active_self());
    EXPECT_TRUE(made(home));

    eye.transform().set_position(away->transform().position() + Vec3{0, 2, 0});
    w.run_for(4.0);
    EXPECT_TRUE(away->active_self());
    EXPECT_TRUE(made(away));
    EXPECT_FALSE(home->active_self());
    EXPECT_FALSE(made(home));
}

// The shipped city built whole, every tile in full (no eye), for tests that read all of it.
struct ShippedCity {
    GameContent content = load_content(kContent);
    test::TestWorld w;
    const CityPlan* plan = nullptr;
    const City* city = nullptr;

    ShippedCity() {
        if (!content.city.plan) return;
        plan = &*content.city.plan;
        city = &generated_city(*plan);
        auto& activator = w.spawn("ItemActivator").add_component<ItemActivator>();
        build_city_scene(w.engine.active_scene(), w.spawn("City"), *plan, *city, activator);
    }
};

// The ground is darkened into the foot of every building and along every kerb by bands baked
// into the meshes, each facing up (a band wound the other way would not be drawn at all).
TEST(CityScene, TheGroundDarkensIntoEveryBuildingsFootAndAlongTheKerbs) {
    ShippedCity shipped;
    ASSERT_NE(shipped.city, nullptr);
    const CityPlan& plan = *shipped.plan;
    const City& city = *shipped.city;
    test::TestWorld& w = shipped.w;
    // Where the bands are dark (their inner edges), by the surface whose shade they take (the
    // column of the shade texture: pavement, grass, asphalt, roof), to a centimetre.
    enum { kPavement, kGrass, kAsphalt, kRoof };
    std::map<int, std::set<std::pair<long, long>>> dark;
    const auto cm = [](float v) { return std::lround(v * 100); };
    int bands = 0;
    for (GameObject* g : w.engine.active_scene().all_objects()) {
        auto* r = g->get_component<MeshRenderer>();
        if (!r || !r->mesh || !r->material || r->material->name != "city_shade") continue;
        const Mesh& m = *r->mesh;
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3, ++bands) {
            const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                       c = m.vertices[m.indices[i + 2]].position;
            ASSERT_GT(cross(b - a, c - a).y, 0) << r->material->name << " at " << a.x << ", " << a.z;
        }
        for (const Vertex& v : m.vertices)
            if (v.uv.y < 0.5f)
                dark[static_cast<int>(v.uv.x * 4)].insert({cm(v.position.x), cm(v.position.z)});
    }
    ASSERT_GT(bands, 10000);
    for (const Building& b : city.buildings) {
        const bool garden =
            plan.districts[static_cast<std::size_t>(b.district)].kind == DistrictKind::Residential;
        if (static_cast<float>(b.storeys()) * 3.5f > 60) {
            const Vec2 crown = (b.max - b.min) * 0.18f;
            ASSERT_TRUE(dark[kRoof].contains({cm(b.min.x + crown.x), cm(b.min.y + crown.y)}))
                << "crown at " << b.min.x << ", " << b.min.y;
        }
        const auto& corners = dark[garden ? kGrass : kPavement];
        const Vec2 in = b.shop_front ? Vec2{0.4f, 0.4f} : Vec2{};
        for (Vec2 p : {b.min + in, b.max - in, Vec2{b.min.x + in.x, b.max.y - in.y},
                       Vec2{b.max.x - in.x, b.min.y + in.y}})
            ASSERT_TRUE(corners.contains({cm(p.x), cm(p.y)})) << "building at " << b.min.x << ", " << b.min.y;
    }
    // Round each block, where its kerb leaves a corner along x (or the corner itself when square).
    for (const Area& a : city.blocks)
        for (std::size_t k = 0; k < 4; ++k) {
            const Vec2 p = a.corners()[k] + Vec2{k == 0 || k == 3 ? a.round[k] : -a.round[k], 0};
            ASSERT_TRUE(dark[kAsphalt].contains({cm(p.x), cm(p.y)}))
                << "block at " << a.min.x << ", " << a.min.y << " corner " << k;
        }
}

// What a tile draws: its full parts, its low-detail mesh, or nothing.
enum class Drawn { Detail, Far, Nothing };

Drawn drawn(const GameObject& tile) {
    bool detail = false, far = false;
    for (const MeshRenderer* r : tile.get_components_in_children<MeshRenderer>())
        if (r->mesh) (r->material && r->material->name == "city_far" ? far : detail) = true;
    EXPECT_FALSE(detail && far) << tile.name();
    return detail ? Drawn::Detail : far ? Drawn::Far : Drawn::Nothing;
}

// The shipped city built round an eye with a 650 m far clip, and the tile the tests watch: the
// one whose west edge is at x = -100 (from -1300 in 200 m tiles), on the z = 0 row.
struct LodCity {
    GameContent content = load_content(kContent);
    test::TestWorld w;
    GameObject& eye = w.spawn("Eye");
    GameObject* tile = nullptr;

    explicit LodCity(RenderQuality* quality = nullptr, Vec3 start = {}) {
        if (quality) w.engine.set_service<RenderQuality>(quality);
        eye.transform().set_position(start);
        eye.add_component<Camera>().far_clip = 650;
        auto& activator = w.spawn("ItemActivator").add_component<ItemActivator>();
        activator.player = eye;
        if (!content.city.plan) return;
        build_city_scene(w.engine.active_scene(), w.spawn("City"), *content.city.plan,
                         generated_city(*content.city.plan), activator);
        tile = w.engine.active_scene().find("CityTile6_6");
    }

    // Steps until the tiles that came near have their full meshes (shaped on a worker).
    void settle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        w.step();
        while (city_shaping(w.engine.active_scene()) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            w.step();
        }
        ASSERT_FALSE(city_shaping(w.engine.active_scene()));
    }

    // What the tile draws with the eye `d` metres west of its near edge, once settled there.
    Drawn from_edge(float d) {
        eye.transform().set_position({-100 - d, 2, 50});
        settle();
        return drawn(*tile);
    }
};

struct Lod {
    RenderQuality::Level quality;
    float from_edge;  // the eye's distance from the tile's near edge
    Drawn drawn;
};

class CityLodAt : public ::testing::TestWithParam<Lod> {};

// With a far clip of 650 m: full detail within 357 m at high quality (325 m of draw distance
// at low, 179 m of detail), the low-detail mesh beyond, nothing past twice the draw distance.
TEST_P(CityLodAt, TilesDrawInFullNearLowDetailFarAndNothingPastTheFog) {
    const Lod& k = GetParam();
    RenderQuality quality = RenderQuality::preset(k.quality);
    LodCity city(&quality);
    ASSERT_TRUE(city.content.city.plan.has_value());
    ASSERT_NE(city.tile, nullptr);
    EXPECT_EQ(city.from_edge(k.from_edge), k.drawn) << k.from_edge;
    city.w.engine.set_service<RenderQuality>(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CityLodAt,
                         ::testing::Values(Lod{RenderQuality::Level::High, 0, Drawn::Detail},
                                           Lod{RenderQuality::Level::High, 330, Drawn::Detail},
                                           Lod{RenderQuality::Level::High, 390, Drawn::Far},
                                           Lod{RenderQuality::Level::High, 1250, Drawn::Far},
                                           Lod{RenderQuality::Level::High, 1320, Drawn::Nothing},
                                           Lod{RenderQuality::Level::Low, 150, Drawn::Detail},
                                           Lod{RenderQuality::Level::Low, 250, Drawn::Far},
                                           Lod{RenderQuality::Level::Low, 700, Drawn::Nothing}));

// A tile at the switch keeps what it shows until the eye is clearly on one side of it, and the
// low-detail mesh is a small share of the full one.
TEST(CityScene, ATileAtTheSwitchDoesNotFlickerAndItsFarMeshIsSmall) {
    LodCity city;
    ASSERT_TRUE(city.content.city.plan.has_value());
    ASSERT_NE(city.tile, nullptr);
    GameObject* tile = city.tile;
    const float at = 0.55f * 650;
    const auto from_edge = [&](float d) { return city.from_edge(d); };
    EXPECT_EQ(from_edge(at - 30), Drawn::Detail);
    EXPECT_EQ(from_edge(at + 5), Drawn::Detail);
    EXPECT_EQ(from_edge(at + 30), Drawn::Far);
    EXPECT_EQ(from_edge(at - 5), Drawn::Far);
    EXPECT_EQ(from_edge(at - 30), Drawn::Detail);

    const auto vertices = [&] {
        std::size_t n = 0;
        for (const MeshRenderer* r : tile->get_components_in_children<MeshRenderer>())
            if (r->mesh) n += r->mesh->vertices.size();
        return n;
    };
    const std::size_t full = vertices();
    from_edge(500);
    const std::size_t far = vertices();
    EXPECT_GT(far, 0u);
    EXPECT_LT(far * 2, full) << "full " << full << ", low-detail " << far;
}

// The tiles are aimed again once the eye has gone a metre from where they last were, however
// small its steps, and at once when the player's quality changes how far the camera sees.
TEST(CityScene, TilesFollowAnEyeInSmallStepsAndAQualityChangeWhereItStands) {
    RenderQuality high = RenderQuality::preset(RenderQuality::Level::High);
    RenderQuality low = RenderQuality::preset(RenderQuality::Level::Low);
    LodCity city(&high);
    ASSERT_TRUE(city.content.city.plan.has_value());
    ASSERT_NE(city.tile, nullptr);
    ASSERT_EQ(city.from_edge(365), Drawn::Detail);
    // Past the switch (357 m and 15 m of hysteresis) in steps of 20 cm, a frame each.
    for (float d = 365; d <= 385; d += 0.2f) {
        city.eye.transform().set_position({-100 - d, 2, 50});
        city.w.step();
    }
    city.settle();
    EXPECT_EQ(drawn(*city.tile), Drawn::Far);
    ASSERT_EQ(city.from_edge(250), Drawn::Detail);
    city.w.engine.set_service<RenderQuality>(&low);
    city.settle();
    EXPECT_EQ(drawn(*city.tile), Drawn::Far) << "low quality: full detail within 179 m";
    city.w.engine.set_service<RenderQuality>(nullptr);
}

// Each full mesh a tile draws, as its look and a digest of every vertex and index.
std::vector<std::string> full_meshes(const GameObject& tile) {
    std::vector<std::string> out;
    for (const MeshRenderer* r : tile.get_components_in_children<MeshRenderer>()) {
        if (!r->mesh || !r->material || r->material->name == "city_far") continue;
        std::uint64_t h = 0xCBF29CE484222325ull;
        const auto feed = [&](const void* p, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i)
                h = (h ^ static_cast<const unsigned char*>(p)[i]) * 0x100000001B3ull;
        };
        feed(r->mesh->vertices.data(), r->mesh->vertices.size() * sizeof(Vertex));
        feed(r->mesh->indices.data(), r->mesh->indices.size() * sizeof(std::uint32_t));
        out.push_back(r->material->name + " " + std::to_string(r->mesh->indices.size()) + " " +
                      std::to_string(h));
    }
    return out;
}

// A tile's full meshes are shaped when it comes near, whatever the order the eye goes round
// the city in, and come out as those of a city built with every tile in full.
TEST(CityScene, ATileComingNearIsShapedAsInACityBuiltInFull) {
    const GameContent content = load_content(kContent);
    ASSERT_TRUE(content.city.plan.has_value());
    const CityPlan& plan = *content.city.plan;
    // Without an eye every tile is in full from the start.
    std::map<std::string, std::vector<std::string>> whole;
    {
        test::TestWorld w;
        auto& activator = w.spawn("ItemActivator").add_component<ItemActivator>();
        build_city_scene(w.engine.active_scene(), w.spawn("City"), plan, generated_city(plan), activator);
        for (GameObject* g : w.engine.active_scene().all_objects())
            if (g->name().starts_with("CityTile")) whole[g->name()] = full_meshes(*g);
    }
    ASSERT_EQ(whole.size(), 169u);

    LodCity city;
    ASSERT_NE(city.tile, nullptr);
    // Round the city and back: the corners first, then the middle again.
    std::set<std::string> seen;
    for (Vec3 at : {Vec3{-1200, 2, -1200}, Vec3{1200, 2, 1200}, Vec3{1200, 2, -1200}, Vec3{0, 2, 0},
                    Vec3{-600, 2, 500}}) {
        city.eye.transform().set_position(at);
        city.settle();
        int full = 0, banded = 0;
        for (GameObject* g : city.w.engine.active_scene().all_objects()) {
            if (!g->name().starts_with("CityTile") || drawn(*g) != Drawn::Detail) continue;
            ++full;
            seen.insert(g->name());
            // Beyond a few blocks a tile is drawn without its shading bands.
            const std::vector<std::string> shown = full_meshes(*g);
            std::vector<std::string> expected = whole.at(g->name());
            if (std::none_of(shown.begin(), shown.end(),
                             [](const std::string& m) { return m.starts_with("city_shade"); }))
                std::erase_if(expected, [](const std::string& m) { return m.starts_with("city_shade"); });
            else
                ++banded;
            EXPECT_EQ(shown, expected) << g->name() << " with the eye at " << at.x << ", " << at.z;
        }
        EXPECT_GT(banded, 0) << at.x << ", " << at.z;
        EXPECT_LT(banded, full) << at.x << ", " << at.z;
        // Only the tiles round the eye are in full (the 357 m of detail reach about 5 x 5 tiles).
        EXPECT_GT(full, 3) << at.x << ", " << at.z;
        EXPECT_LT(full, 40) << at.x << ", " << at.z;
    }
    EXPECT_GT(seen.size(), 40u);
}

// Built with the eye away from them, tiles draw what they should from the first frame on: the
// near ones in full, the far ones low-detail, none past the fog.
TEST(CityScene, TilesFarFromTheEyeAtTheStartDrawLowDetailFromTheFirstFrame) {
    for (auto [start, want] :
         {std::pair{Vec3{-700, 2, 50}, Drawn::Far}, std::pair{Vec3{-150, 2, 50}, Drawn::Detail},
          std::pair{Vec3{-1300, 2, 50}, Drawn::Far}}) {
        LodCity city(nullptr, start);
        ASSERT_NE(city.tile, nullptr);
        SCOPED_TRACE(start.x);
        EXPECT_EQ(drawn(*city.tile), want);
        city.w.step();
        EXPECT_EQ(drawn(*city.tile), want);
        EXPECT_FALSE(city_shaping(city.w.engine.active_scene()));
    }
    // From the far corner, past the fog (the tile's nearest corner 1,628 m away), none.
    LodCity beyond(nullptr, {1300, 2, 1300});
    EXPECT_EQ(drawn(*beyond.tile), Drawn::Nothing);
}

// A tile going far, near, far and near again shows the same meshes each time it is near, and
// never nothing while its full meshes are being shaped: its low-detail mesh stays till then,
// also for one the eye jumps to from beyond the fog.
TEST(CityScene, ATileShowsItsLowDetailMeshUntilItsFullMeshesAreThere) {
    LodCity city;
    ASSERT_TRUE(city.content.city.plan.has_value());
    ASSERT_NE(city.tile, nullptr);
    ASSERT_EQ(city.from_edge(0), Drawn::Detail);
    const std::vector<std::string> first = full_meshes(*city.tile);
    ASSERT_FALSE(first.empty());
    for (float away : {600.0f, 1500.0f, 600.0f}) {
        SCOPED_TRACE(away);
        EXPECT_EQ(city.from_edge(away), away > 1300 ? Drawn::Nothing : Drawn::Far);
        EXPECT_TRUE(full_meshes(*city.tile).empty());
        // Back near: one frame later it still shows its low-detail mesh, or already its full ones.
        city.eye.transform().set_position({-100, 2, 50});
        city.w.step();
        EXPECT_NE(drawn(*city.tile), Drawn::Nothing);
        city.settle();
        EXPECT_EQ(drawn(*city.tile), Drawn::Detail);
        EXPECT_EQ(full_meshes(*city.tile), first);
    }
}

// Every building stands in its tile's collider as a closed box: each of its four walls and its
// roof is covered by two triangles on its corners, so nothing rides into it from any side.
TEST(CityScene, EveryBuildingIsWalledAndRoofedInItsTilesCollider) {
    ShippedCity shipped;
    ASSERT_NE(shipped.city, nullptr);
    const City& city = *shipped.city;
    test::TestWorld& w = shipped.w;
    // Each triangle of every collider, as its corners to a centimetre, in order: the physics
    // meets a triangle from either side.
    using Corner = std::tuple<long, long, long>;
    using Triangle = std::array<Corner, 3>;
    std::set<Triangle> triangles;
    const auto cm = [](Vec3 v) {
        return Corner{std::lround(v.x * 100), std::lround(v.y * 100), std::lround(v.z * 100)};
    };
    const auto triangle = [&](Vec3 a, Vec3 b, Vec3 c) {
        Triangle t{cm(a), cm(b), cm(c)};
        std::sort(t.begin(), t.end());
        return t;
    };
    for (GameObject* g : w.engine.active_scene().all_objects())
        if (auto* c = g->get_component<MeshCollider>();
            c && c->mesh.value() && g->name().starts_with("CityTile")) {
            const TriangleMesh& m = *c->mesh.value();
            for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
                triangles.insert(triangle(m.vertices[m.indices[i]], m.vertices[m.indices[i + 1]],
                                          m.vertices[m.indices[i + 2]]));
        }
    ASSERT_GT(city.buildings.size(), 500u);
    for (const Building& b : city.buildings) {
        const float top = static_cast<float>(b.storeys()) * 3.5f;
        const Vec2 c[4] = {{b.min.x, b.min.y}, {b.max.x, b.min.y}, {b.max.x, b.max.y}, {b.min.x, b.max.y}};
        const auto at = [&](int i, float y) { return Vec3{c[i % 4].x, y, c[i % 4].y}; };
        std::vector<std::array<Vec3, 4>> quads;
        for (int i = 0; i < 4; ++i) quads.push_back({at(i, 0), at(i + 1, 0), at(i + 1, top), at(i, top)});
        quads.push_back({at(0, top), at(1, top), at(2, top), at(3, top)});
        for (const auto& q : quads) {
            const bool one_way = triangles.contains(triangle(q[0], q[1], q[2])) &&
                                 triangles.contains(triangle(q[0], q[2], q[3]));
            const bool other_way = triangles.contains(triangle(q[1], q[2], q[3])) &&
                                   triangles.contains(triangle(q[1], q[3], q[0]));
            EXPECT_TRUE(one_way || other_way)
                << "building at " << b.min.x << ", " << b.min.y << ": the face from " << q[0].x << ", "
                << q[0].y << ", " << q[0].z << " to " << q[2].x << ", " << q[2].y << ", " << q[2].z;
        }
    }
}

// A tile's shading bands are drawn only within a few blocks of the eye (195 m with a 650 m far
// clip), the rest of its full meshes farther; coming back, the same bands are there again.
TEST(CityScene, ShadingBandsAreDrawnOnlyNearTheEye) {
    LodCity city;
    ASSERT_TRUE(city.content.city.plan.has_value());
    ASSERT_NE(city.tile, nullptr);
    const auto bands = [&] {
        std::vector<std::string> out;
        for (const std::string& m : full_meshes(*city.tile))
            if (m.starts_with("city_shade")) out.push_back(m);
        return out;
    };
    ASSERT_EQ(city.from_edge(0), Drawn::Detail);
    const std::vector<std::string> near = bands();
    ASSERT_EQ(near.size(), 1u);
    const std::vector<std::string> rest = [&] {
        std::vector<std::string> all = full_meshes(*city.tile);
        std::erase_if(all, [](const std::string& m) { return m.starts_with("city_shade"); });
        return all;
    }();
    for (auto [edge, with_bands] :
         {std::pair{180.0f, true}, std::pair{215.0f, false}, std::pair{300.0f, false},
          std::pair{200.0f, false}, std::pair{170.0f, true}, std::pair{0.0f, true}}) {
        EXPECT_EQ(city.from_edge(edge), Drawn::Detail) << edge;
        EXPECT_EQ(bands(), with_bands ? near : std::vector<std::string>{}) << edge;
        std::vector<std::string> others = full_meshes(*city.tile);
        std::erase_if(others, [](const std::string& m) { return m.starts_with("city_shade"); });
        EXPECT_EQ(others, rest) << edge;
    }
}

}  // namespace
}  // namespace pc
