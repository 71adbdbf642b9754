/*
 * Generates the city from the shipped plan and checks it by geometry: roads connect, nothing
 * stands on them, neighbouring blocks differ, and a broken plan file is reported and left unused.
 * Most checks read one shared city, built on first use and never changed; tests that need another
 * seed or other districts change a copy of the plan and generate their own. The broken-plan cases
 * go through the whole content loading instead, on an edited copy of the assets. Minimum counts
 * stand beside many of the loops, since a check over an empty city would pass without testing
 * anything.
 */
#include "content/city/city_generator.hpp"

#include "content/content_data.hpp"
#include "support/process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace pc {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kAssets = fs::path(PELLACOURT_SOURCE_DIR) / "assets";

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// The content is loaded once per process and kept, because the returned reference points into it.
// The two expectations run on each call, so every test that relies on a bad plan fails by itself.
const CityPlan& shipped_plan() {
    static const GameContent c = load_content(kAssets / "content");
    EXPECT_TRUE(c.complete()) << joined(c.errors);
    EXPECT_TRUE(c.city.plan.has_value());
    // Returned when there is no plan, so that callers get a valid, empty plan and a recorded
    // failure rather than a read from an empty optional.
    static const CityPlan fallback;
    return c.city.plan ? *c.city.plan : fallback;
}

const City& shipped_city() {
    static const City city = generate_city(shipped_plan());
    return city;
}

// Positions on the map are two-dimensional: x is the world's x and y is the world's z.
Vec2 at(const City& c, int node) { return c.nodes[static_cast<std::size_t>(node)].position; }

TEST(CityGenerator, TheSameSeedGivesTheSameCityAndAnotherSeedAnother) {
    CityPlan plan = shipped_plan();
    const std::uint64_t first = generate_city(plan).hash();
    // A second run from the same plan must match, which it would not if the generator kept state
    // between runs or drew on anything but the plan.
    EXPECT_EQ(generate_city(plan).hash(), first);
    plan.seed += 1;
    EXPECT_NE(generate_city(plan).hash(), first);
}

TEST(CityGenerator, EveryRoadNodeIsReachableFromTheSpawn) {
    const City& c = shipped_city();
    ASSERT_GT(c.nodes.size(), 100u);
    const auto adj = c.adjacency();
    std::vector<bool> seen(c.nodes.size(), false);
    // Walks the road graph breadth first from the spawn. A node is marked when it is queued, not
    // when it is taken out, so it enters the queue only once however many roads lead to it.
    std::deque<int> open{c.spawn_node};
    seen[static_cast<std::size_t>(c.spawn_node)] = true;
    while (!open.empty()) {
        const int n = open.front();
        open.pop_front();
        for (int e : adj[static_cast<std::size_t>(n)]) {
            const RoadEdge& edge = c.edges[static_cast<std::size_t>(e)];
            // Roads are followed both ways, so the neighbour is whichever end is not the current
            // node.
            const int other = edge.a == n ? edge.b : edge.a;
            if (!seen[static_cast<std::size_t>(other)])
                seen[static_cast<std::size_t>(other)] = true, open.push_back(other);
        }
    }
    for (std::size_t i = 0; i < c.nodes.size(); ++i)
        EXPECT_TRUE(seen[i]) << "node at " << c.nodes[i].position.x << ", " << c.nodes[i].position.y;
}

TEST(CityGenerator, NoPropStandsOnALane) {
    const City& c = shipped_city();
    ASSERT_GE(c.props.size(), 3000u);
    for (const Prop& p : c.props) {
        const Vec2 q{p.position.x, p.position.z};
        // Each prop is held against every road, and the distance must be strictly greater than
        // half the asphalt, so one standing exactly on the edge fails too.
        for (const RoadEdge& e : c.edges)
            ASSERT_GT(distance_to_edge(c, e, q), e.asphalt_half_width())
                << "prop " << static_cast<int>(p.kind) << " at " << q.x << ", " << q.y;
    }
}

// Kerbs are rounded at the junctions, the crossings of four roads and of three alike, and
// nothing placed on a block or in a park stands in a corner that the rounding gave to the road.
TEST(CityGenerator, KerbsAreRoundedAtJunctionsAndNoPropStandsInARoundedOffCorner) {
    const City& c = shipped_city();
    int rounded = 0;
    // Counts corners with a radius above zero; a corner with radius zero is left square.
    for (const Area& a : c.blocks)
        for (float r : a.round) rounded += r > 0 ? 1 : 0;
    EXPECT_GT(rounded, 1000);
    const auto adj = c.adjacency();
    // Sorts the junctions by how many roads meet there, to show that both kinds of crossing occur
    // often enough for the corner check to cover them.
    std::map<std::size_t, int> by_degree;
    for (const auto& edges : adj) ++by_degree[edges.size()];
    EXPECT_GT(by_degree[3], 20) << "T-junctions";
    EXPECT_GT(by_degree[4], 100);
    int near_a_corner = 0;
    for (const Prop& p : c.props) {
        const Vec2 q{p.position.x, p.position.z};
        // Goes over blocks and parks with the same loop by pointing at each list in turn.
        for (const auto* areas : {&c.blocks, &c.parks})
            for (const Area& a : *areas) {
                // Only the areas whose rectangle holds the prop matter. Inside that rectangle,
                // on_area can fail only where a rounded corner has been cut away.
                if (q.x < a.min.x || q.x > a.max.x || q.y < a.min.y || q.y > a.max.y) continue;
                for (Vec2 k : a.corners()) near_a_corner += (q - k).length() < 10 ? 1 : 0;
                ASSERT_TRUE(on_area(a, q))
                    << "prop " << static_cast<int>(p.kind) << " at " << q.x << ", " << q.y;
            }
    }
    // Props do stand near corners, so the check above had something to find.
    EXPECT_GT(near_a_corner, 10);
}

// An axis-aligned footprint against a road's asphalt, which the grid also keeps axis-aligned.
bool overlaps_asphalt(const City& c, const RoadEdge& e, Vec2 lo, Vec2 hi) {
    const Vec2 a = at(c, e.a), b = at(c, e.b);
    const float w = e.asphalt_half_width();
    // The road's rectangle is widened on all four sides, its ends included, so it covers the
    // junctions as well: from 0,0 to 100,0 with a half width of 6 it spans -6 to 106 by -6 to 6.
    const Vec2 rlo{std::min(a.x, b.x) - w, std::min(a.y, b.y) - w};
    const Vec2 rhi{std::max(a.x, b.x) + w, std::max(a.y, b.y) + w};
    // The comparisons are strict, so a building that just touches the edge of the asphalt does not
    // count as standing on it.
    return lo.x < rhi.x && hi.x > rlo.x && lo.y < rhi.y && hi.y > rlo.y;
}

TEST(CityGenerator, NoBuildingOrRampStandsOnARoad) {
    const City& c = shipped_city();
    ASSERT_GT(c.buildings.size(), 1000u);
    for (const Building& b : c.buildings)
        for (const RoadEdge& e : c.edges)
            ASSERT_FALSE(overlaps_asphalt(c, e, b.min, b.max))
                << "building at " << b.min.x << ", " << b.min.y;
    ASSERT_FALSE(c.ramps.empty());
    for (const Ramp& r : c.ramps)
        for (const RoadEdge& e : c.edges)
            ASSERT_FALSE(overlaps_asphalt(c, e, {r.base.x - r.width / 2, r.base.z},
                                          {r.base.x + r.width / 2, r.base.z + r.length}))
                << "ramp at " << r.base.x << ", " << r.base.z;
}

TEST(CityGenerator, SpansTheRingWithBridgesAndALongStraight) {
    const City& c = shipped_city();
    // The bounds start inside out, so the first node sets both of them.
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const RoadNode& n : c.nodes) {
        lo = {std::min(lo.x, n.position.x), std::min(lo.y, n.position.y)};
        hi = {std::max(hi.x, n.position.x), std::max(hi.y, n.position.y)};
    }
    EXPECT_GE(hi.x - lo.x, 2400);
    EXPECT_GE(hi.y - lo.y, 2400);
    // Bridges are told apart by their x, so one made of several edges in a line still counts once.
    std::set<float> bridges;
    for (const RoadEdge& e : c.edges)
        if (e.bridge) bridges.insert(at(c, e.a).x);
    EXPECT_GE(bridges.size(), 4u) << "two in the city and the ring's two";
    // The longest run of one road without a turn, against the fastest bike's 45 m/s for 40 s.
    std::map<float, float> run_along_z;
    // Edges that run along x are added up per z. Comparing floats for equality works only because
    // both ends of such a road carry exactly the same grid coordinate.
    for (const RoadEdge& e : c.edges)
        if (at(c, e.a).y == at(c, e.b).y) run_along_z[at(c, e.a).y] += std::abs(at(c, e.b).x - at(c, e.a).x);
    float longest = 0;
    for (auto [z, len] : run_along_z) longest = std::max(longest, len);
    // 45 m/s for 40 s is 1800 metres.
    EXPECT_GE(longest, 45.0f * 40);
}

TEST(CityGenerator, EveryDistrictKindBuildsSomething) {
    const City& c = shipped_city();
    const CityPlan& plan = shipped_plan();
    std::set<DistrictKind> built;
    for (const Building& b : c.buildings)
        built.insert(plan.districts[static_cast<std::size_t>(b.district)].kind);
    // Park districts are counted through their parks, since they may have no buildings. A negative
    // district marks a park that belongs to none and cannot be used as an index.
    for (const Area& p : c.parks)
        if (p.district >= 0) built.insert(plan.districts[static_cast<std::size_t>(p.district)].kind);
    for (DistrictKind k : {DistrictKind::Downtown, DistrictKind::Midtown, DistrictKind::OldTown,
                           DistrictKind::Residential, DistrictKind::Park, DistrictKind::Harbour})
        EXPECT_TRUE(built.contains(k)) << static_cast<int>(k);
    const auto tallest =
        std::max_element(c.buildings.begin(), c.buildings.end(),
                         [](const Building& a, const Building& b) { return a.height < b.height; });
    EXPECT_GT(tallest->height, 80);
}

// Each mission's zone must stand on a road of the generated city, or a player could not reach it.
TEST(CityGenerator, EveryMissionZoneIsOnARoad) {
    const GameContent content = load_content(kAssets / "content");
    const City& c = shipped_city();
    for (const MissionContent& m : content.missions) {
        const Vec2 z{m.zone_position.x, m.zone_position.z};
        // The centre of the zone has to lie on the asphalt of at least one road; touching its edge
        // is enough.
        const bool on_road = std::any_of(c.edges.begin(), c.edges.end(), [&](const RoadEdge& e) {
            return distance_to_edge(c, e, z) <= e.asphalt_half_width();
        });
        EXPECT_TRUE(on_road) << m.title;
    }
}

// Every pair of neighbouring blocks with buildings, and how many of them look alike.
struct Neighbours {
    // Counted so that a test can tell "none alike" from "nothing compared".
    int pairs = 0;
    std::vector<std::string> alike;
};

Neighbours alike_neighbours(const City& c) {
    Neighbours out;
    std::vector<std::vector<std::array<int, 7>>> looks;
    // Each block's look is worked out once up front, as the pairs below need it many times over.
    for (std::size_t b = 0; b < c.blocks.size(); ++b) looks.push_back(block_look(c, static_cast<int>(b)));
    for (std::size_t a = 0; a < c.blocks.size(); ++a)
        for (std::size_t b = a + 1; b < c.blocks.size(); ++b) {
            if (looks[a].empty() || looks[b].empty() || !neighbouring_blocks(c.blocks[a], c.blocks[b]))
                continue;
            // The second index starts after the first, so each pair is counted once: three blocks
            // give 0-1, 0-2 and 1-2.
            ++out.pairs;
            // Two looks are equal only when they have the same entries in the same order, so a
            // single differing number is enough to tell blocks apart.
            if (looks[a] == looks[b])
                out.alike.push_back(
                    std::to_string(c.blocks[a].min.x) + "," + std::to_string(c.blocks[a].min.y) + " and " +
                    std::to_string(c.blocks[b].min.x) + "," + std::to_string(c.blocks[b].min.y));
        }
    return out;
}

class CitySeeds : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CitySeeds, NoTwoNeighbouringBlocksLookAlike) {
    CityPlan plan = shipped_plan();
    if (GetParam() != 0) plan.seed = GetParam();
    const City c = generate_city(plan);
    const Neighbours n = alike_neighbours(c);
    // Every block with buildings but those at the city's edge faces four others.
    EXPECT_GT(n.pairs, 600);
    // The message is put together only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(n.alike.empty()) << n.alike.size() << " alike, first " << n.alike.front();
}

// 0 stands for the shipped seed.
INSTANTIATE_TEST_SUITE_P(Seeds, CitySeeds, ::testing::Values(0u, 1u, 2u, 42u, 90210u, 2147483647u));

// An old town of one colour and one height would be the same block over and over: neighbours
// are still told apart, by as few storeys as that takes.
TEST(CityGenerator, BlocksAlikeByTheirPlanAreToldApart) {
    CityPlan plan = shipped_plan();
    // One district covers the whole map, with a single colour and equal lowest and highest
    // heights, so the plan itself offers next to nothing to tell blocks apart by.
    plan.districts = {District{.name = "Everywhere",
                               .kind = DistrictKind::OldTown,
                               .min = {-plan.half_size, -plan.half_size},
                               .max = {plan.half_size, plan.half_size},
                               .height_min = 10.5f,
                               .height_max = 10.5f,
                               .colours = {{0.8f, 0.6f, 0.4f, 1}}}};
    // Landmarks would bring in heights of their own and upset the storey counts below.
    plan.landmarks.clear();
    const City c = generate_city(plan);
    const Neighbours n = alike_neighbours(c);
    EXPECT_GT(n.pairs, 1000);
    EXPECT_TRUE(n.alike.empty()) << n.alike.size() << " alike, first " << n.alike.front();
    std::set<int> storeys;
    for (const Building& b : c.buildings) storeys.insert(b.storeys());
    // Three storeys as planned, and no more than one more per neighbour a block has.
    EXPECT_EQ(*storeys.begin(), 3);
    // With four neighbours at most four numbers are taken, so among the five from 3 to 7 one is
    // always free.
    EXPECT_LE(*storeys.rbegin(), 3 + 4);
    // A single height everywhere would mean that no block had been raised, and the test would not
    // have reached the case it is for.
    EXPECT_GE(storeys.size(), 2u);
}

struct BrokenPlan {
    const char* what;
    std::function<void(json&)> change;
    // Looked for as part of the joined errors, so it may stop before the end of the real message,
    // as the one for an unknown kind does.
    const char* message;
};

class BrokenCityPlan : public ::testing::TestWithParam<BrokenPlan> {};

TEST_P(BrokenCityPlan, IsReportedAndTheCityFallsBackToTheAuthoredOne) {
    const BrokenPlan& k = GetParam();
    test::TempDir dir;
    // The test edits a copy, so the shipped plan stays as it is for the other tests.
    fs::copy(kAssets / "content", dir.path / "content", fs::copy_options::recursive);
    fs::copy(kAssets / "city", dir.path / "city", fs::copy_options::recursive);
    const fs::path file = dir.path / "city" / "districts.json";
    std::ifstream in(file);
    json doc = json::parse(in);
    // The same file is written next, so the reading stream is closed first.
    in.close();
    k.change(doc);
    // The stream is a temporary that closes at the end of the statement, so the whole file is on
    // disk before the content is loaded.
    std::ofstream(file) << doc.dump(2);
    const GameContent c = load_content(dir.path);
    EXPECT_NE(joined(c.errors).find(k.message), std::string::npos) << "wanted: " << k.message << "\nfound:\n"
                                                                   << joined(c.errors);
    // The faulty plan must be dropped as a whole rather than used in part, while the rest of the
    // content still loads, which the missions show.
    EXPECT_FALSE(c.city.plan.has_value());
    EXPECT_FALSE(c.missions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenCityPlan,
    ::testing::Values(
        BrokenPlan{"unknown_kind", [](json& d) { d["districts"][1]["kind"] = "suburb"; },
                   "city/districts.json: $.districts[1].kind: expected one of downtown, midtown"},
        BrokenPlan{"bridge_off_the_grid", [](json& d) { d["canal"]["bridges"][0] = 250; },
                   "city/districts.json: $.canal.bridges[0]: expected the x of a main road inside the ring"},
        BrokenPlan{"one_bridge", [](json& d) { d["canal"]["bridges"] = {300}; },
                   "city/districts.json: $.canal.bridges: expected an array of at least two bridges"},
        BrokenPlan{"ring_between_roads", [](json& d) { d["ring"] = 1150; },
                   "city/districts.json: $.ring: expected a whole number of blocks"},
        BrokenPlan{"inside_out_district",
                   [](json& d) {
                       d["districts"][0]["max"] = {-500, 400};
                   },
                   "city/districts.json: $.districts[0].max: expected a corner beyond min"},
        BrokenPlan{"no_colours", [](json& d) { d["districts"][2]["colours"] = json::array(); },
                   "city/districts.json: $.districts[2].colours: expected an array of [r, g, b] colours"},
        BrokenPlan{"misspelt_key", [](json& d) { d["trafic_cars"] = 3; },
                   "city/districts.json: $.trafic_cars: unknown key"},
        BrokenPlan{"no_palette", [](json& d) { d.erase("palette"); },
                   "city/districts.json: $.palette: missing"},
        BrokenPlan{"missing_colour", [](json& d) { d["palette"].erase("asphalt"); },
                   "city/districts.json: $.palette.asphalt: missing"},
        BrokenPlan{"colour_not_a_list", [](json& d) { d["palette"]["grass"] = "green"; },
                   "city/districts.json: $.palette.grass: expected an array of 3 numbers from 0 to 1"},
        BrokenPlan{"colour_out_of_range",
                   [](json& d) {
                       // Only the middle number is out of range, so checking the first one alone
                       // would not catch it.
                       d["palette"]["roof"] = {0.3, 1.2, 0.3};
                   },
                   "city/districts.json: $.palette.roof: expected an array of 3 numbers from 0 to 1"},
        BrokenPlan{"car_colour_out_of_range",
                   [](json& d) {
                       // Covers the lower limit, and in a later entry of the list, so the message
                       // has to name the right index.
                       d["palette"]["cars"][2] = {-0.1, 0.2, 0.5};
                   },
                   "city/districts.json: $.palette.cars[2]: expected an array of 3 numbers from 0 to 1"},
        BrokenPlan{
            "no_container_colours", [](json& d) { d["palette"]["containers"] = json::array(); },
            "city/districts.json: $.palette.containers: expected an array of 1 to 8 [r, g, b] colours"},
        BrokenPlan{"unknown_colour",
                   [](json& d) {
                       // The colour itself is well formed, so the complaint can only be about the
                       // misspelt name.
                       d["palette"]["asfalt"] = {0.2, 0.2, 0.2};
                   },
                   "city/districts.json: $.palette.asfalt: unknown key"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace pc
