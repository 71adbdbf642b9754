/*
 * Turns a city plan into a road graph on a square grid, with pavements, buildings, parks, ramps
 * and props fitted around it. A builder holds the half-made city while generate_city runs its
 * passes in a fixed order: roads first, then the blocks between them, then the passes that tell
 * like blocks apart, round the corners and furnish the kerbs. The later passes refer to nodes,
 * edges, blocks and buildings by their index, so these lists are only appended to. Random choices
 * come from small generators seeded with the plan's seed and a place in the grid or the edge list.
 * generated_city keeps the last result and makes a new one when the plan's digest changes.
 */
#include "content/city/city_generator.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace pc {

float RoadEdge::asphalt_half_width() const { return 3.5f * static_cast<float>(lanes_each_way); }

// Asphalt plus the pavement beside it: 13.5 m for the ring, 11 m for an avenue and 5.5 m for a
// street. The green strip in blocks() and the water's edges in generate_city repeat 13.5 and 11 as
// plain numbers, so a change here has to be made there too.
float RoadEdge::corridor_half_width() const {
    switch (kind) {
        case RoadKind::Ring:
            return asphalt_half_width() + 3;
        case RoadKind::Avenue:
            return asphalt_half_width() + 4;
        case RoadKind::Street:
            break;
    }
    return asphalt_half_width() + 2;
}

namespace {

// The draws are made here, from a generator written out in full (splitmix64), so that every
// standard library builds the same city. Each block and road seeds one of its own, so a change in
// one leaves the rest where they were; the generator must then be cheap to seed. std::mt19937,
// which fills and stirs 624 words at each seeding for a handful of draws, was three quarters of
// the city's generation.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed) {}
    // Keeps the top 24 bits, as many as a float holds exactly, so the result is at least 0 and
    // never rounds up to 1.
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1u << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    // With n = 4 a draw of 0.7 gives 2. An n of 0 gives 0 instead of dividing by zero, and still
    // uses up one draw.
    int below(int n) { return static_cast<int>(unit() * static_cast<float>(n)) % std::max(n, 1); }
    // As unit() stays below 1, a p of 1 always succeeds and a p of 0 never does.
    bool chance(float p) { return unit() < p; }

private:
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

// Folds a and then b into the seed, so swapping them gives another result. The casts to unsigned
// make negative arguments usable and let the products wrap without undefined behaviour.
std::uint32_t mix(std::uint32_t seed, int a, int b) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(a) * 0x85EBCA77u + 0x165667B1u + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint32_t>(b) * 0xC2B2AE3Du + 0x27D4EB2Fu + (h << 6) + (h >> 2);
    return h;
}

// Describes a set of buildings so that two sets can be compared with ==. Sorting the entries makes
// the result independent of the order in which the buildings were added.
std::vector<std::array<int, 7>> look_of(const City& city, const std::vector<int>& buildings) {
    std::vector<std::array<int, 7>> out;
    if (buildings.empty()) return out;
    // From the buildings' own corner: a wider pavement on one side is not another block.
    Vec2 corner{1e30f, 1e30f};
    for (int i : buildings) {
        const Vec2 m = city.buildings[static_cast<std::size_t>(i)].min;
        corner = {std::min(corner.x, m.x), std::min(corner.y, m.y)};
    }
    // Rounding to half metres hides float noise between blocks at different places: 7.3 m becomes
    // 15, and so does 7.4 m.
    const auto half_metres = [](float v) { return static_cast<int>(std::lround(v * 2)); };
    for (int i : buildings) {
        const Building& b = city.buildings[static_cast<std::size_t>(i)];
        out.push_back({half_metres(b.min.x - corner.x), half_metres(b.min.y - corner.y),
                       half_metres(b.max.x - corner.x), half_metres(b.max.y - corner.y), b.storeys(),
                       b.colour, b.shop_front ? 1 : 0});
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Strict on all four sides: a point on the border is outside. segment_exists relies on this to
// keep the roads that run round a park.
bool inside(Vec2 p, Vec2 lo, Vec2 hi) { return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y; }

// The city under construction and the grid it stands on. Grid indices (i, j) count lines along x
// and z from the corner at -ring, and a Vec2 holds x and z. The plan is held by reference, so it
// must outlive the builder.
struct Builder {
    const CityPlan& plan;
    City city;
    float step;
    int cells;  // grid lines on each axis, less one
    // Holds just the grid points that a road touches; round_corners takes a missing entry to mean
    // that there is no junction.
    std::map<std::pair<int, int>, int> node_at;

    explicit Builder(const CityPlan& p)
        : plan(p), step(p.block / 2), cells(static_cast<int>(std::lround(2 * p.ring / step))) {}

    [[nodiscard]] float coord(int i) const { return -plan.ring + step * static_cast<float>(i); }
    // Even lines are a whole block apart and carry the main roads; odd ones run through the middle
    // of a block.
    [[nodiscard]] bool major(int i) const { return i % 2 == 0; }
    // The pointer subtraction holds only as long as district_at returns a reference to an element
    // of plan.districts itself, not to a copy.
    [[nodiscard]] int district_index(Vec2 p) const {
        const District& d = plan.district_at(p);
        return static_cast<int>(&d - plan.districts.data());
    }
    [[nodiscard]] DistrictKind kind_at(Vec2 p) const { return plan.district_at(p).kind; }
    // The canal takes up one block's depth from canal_z. Its banks don't count, so roads along
    // them stay.
    [[nodiscard]] bool in_canal(float z) const { return z > plan.canal_z && z < plan.canal_z + plan.block; }
    // The two sides of the ring cross the canal whatever the plan says; other crossings must be
    // listed in plan.bridges, to within half a metre.
    [[nodiscard]] bool is_bridge_x(float x) const {
        if (std::abs(std::abs(x) - plan.ring) < 0.5f) return true;
        return std::any_of(plan.bridges.begin(), plan.bridges.end(),
                           [&](float b) { return std::abs(b - x) < 0.5f; });
    }

    // Returns the node at a grid point, making it on first use. The size before the push is the
    // new node's index.
    int node(int i, int j) {
        auto [it, added] = node_at.try_emplace({i, j}, static_cast<int>(city.nodes.size()));
        if (added) city.nodes.push_back({{coord(i), coord(j)}});
        return it->second;
    }

    // A grid segment from (i, j) to the next point along one axis; `line` is the index of the
    // line it runs on.
    [[nodiscard]] bool segment_exists(int line, Vec2 mid, bool vertical) const {
        const DistrictKind k = kind_at(mid);
        // Lines through the middle of a block exist in the old town alone, judged by the district
        // at the segment's midpoint.
        if (!major(line) && k != DistrictKind::OldTown) return false;
        for (const District& d : plan.districts)
            if (d.kind == DistrictKind::Park && inside(mid, d.min, d.max)) return false;
        if (vertical && in_canal(mid.y) && !is_bridge_x(mid.x)) return false;
        return true;
    }

    // The ring, a main road every block or an old-town street between them.
    void road_kind(int line, RoadEdge& e) const {
        // The ring is tested first because its lowest line, 0, is even too and would otherwise
        // become an avenue.
        if (std::abs(std::abs(coord(line)) - plan.ring) < 0.5f)
            e.kind = RoadKind::Ring, e.lanes_each_way = 3;
        else if (major(line))
            e.kind = RoadKind::Avenue, e.lanes_each_way = 2;
        else
            e.kind = RoadKind::Street, e.lanes_each_way = 1;
    }

    void roads() {
        // Each point looks only towards the next one along x and along z, so every segment is
        // considered once, from its lower end. Points on the last line have no further segment
        // that way.
        for (int i = 0; i <= cells; ++i)
            for (int j = 0; j <= cells; ++j)
                for (bool vertical : {false, true}) {
                    const int ni = vertical ? i : i + 1, nj = vertical ? j + 1 : j;
                    if (ni > cells || nj > cells) continue;
                    const int line = vertical ? i : j;
                    const Vec2 mid{(coord(i) + coord(ni)) / 2, (coord(j) + coord(nj)) / 2};
                    if (!segment_exists(line, mid, vertical)) continue;
                    RoadEdge e;
                    e.a = node(i, j);
                    e.b = node(ni, nj);
                    road_kind(line, e);
                    // A vertical segment over the canal passed segment_exists only because its x
                    // is a bridge's, so nothing more needs checking.
                    e.bridge = vertical && in_canal(mid.y);
                    city.edges.push_back(e);
                }
        // Has to wait until all the nodes exist.
        city.spawn_node = city.nearest_node({0, 0});
    }

    // How far the side of a cell on grid line `line` is kept clear: the corridor of the road
    // on it, or nothing when there is none.
    [[nodiscard]] float clearance(int line, Vec2 side_mid, bool vertical, bool asphalt_only) const {
        // Asks the same question as roads() did, so a side is set back just where a road was laid;
        // elsewhere the cell runs up to the grid line.
        if (!segment_exists(line, side_mid, vertical)) return 0;
        RoadEdge e;
        road_kind(line, e);
        return asphalt_only ? e.asphalt_half_width() : e.corridor_half_width();
    }

    // The cell [i, i + span] × [j, j + span] less the roads on its sides.
    [[nodiscard]] std::pair<Vec2, Vec2> inset(int i, int j, int span, bool asphalt_only) const {
        // With avenues on all sides, a cell 100 m wide shrinks to 86 m between the asphalt and to
        // 78 m between the corridors; the 4 m between the two is pavement. Each side is probed
        // half a step along, at the midpoint of its first segment, and that answer stands for the
        // whole side even when span is 2.
        const float x0 = coord(i), x1 = coord(i + span), z0 = coord(j), z1 = coord(j + span);
        const float half = step / 2;
        Vec2 lo{x0 + clearance(i, {x0, z0 + half}, true, asphalt_only),
                z0 + clearance(j, {x0 + half, z0}, false, asphalt_only)};
        Vec2 hi{x1 - clearance(i + span, {x1, z0 + half}, true, asphalt_only),
                z1 - clearance(j + span, {x0 + half, z1}, false, asphalt_only)};
        return {lo, hi};
    }

    // A plot less than 3 m wide or deep is dropped without a draw. The building is tied to the
    // block pushed last, so block() must add its area to city.blocks before it adds buildings.
    void add_building(Vec2 lo, Vec2 hi, float height, int district, Dice& dice, bool shop) {
        if (hi.x - lo.x < 3 || hi.y - lo.y < 3) return;
        const auto& colours = plan.districts[static_cast<std::size_t>(district)].colours;
        city.buildings.push_back({lo, hi, height, dice.below(static_cast<int>(colours.size())), district,
                                  shop, static_cast<int>(city.blocks.size()) - 1});
    }

    // The Vec2's second part becomes z, and y is the height above the ground. The last value is a
    // draw from 0 to 3.
    void prop(PropKind kind, Vec2 p, float yaw, Dice& dice, float y = 0) {
        city.props.push_back({kind, {p.x, y, p.y}, yaw, dice.below(4)});
    }

    // Splits [lo, hi] into nx × nz plots with `gap` between them, calling f for each.
    template <class F>
    static void plots(Vec2 lo, Vec2 hi, int nx, int nz, float gap, F&& f) {
        // The gaps come off the width before it is shared out: 78 m in two plots with a gap of 6
        // gives 36 m each, starting at 0 and 42. nx and nz must be at least 1.
        const float w = (hi.x - lo.x - gap * static_cast<float>(nx - 1)) / static_cast<float>(nx);
        const float d = (hi.y - lo.y - gap * static_cast<float>(nz - 1)) / static_cast<float>(nz);
        for (int a = 0; a < nx; ++a)
            for (int b = 0; b < nz; ++b) {
                Vec2 p0{lo.x + static_cast<float>(a) * (w + gap), lo.y + static_cast<float>(b) * (d + gap)};
                f(a, b, p0, p0 + Vec2{w, d});
            }
    }

    // The first landmark strictly within the rectangle, or null.
    [[nodiscard]] const Landmark* landmark_in(Vec2 lo, Vec2 hi) const {
        for (const Landmark& l : plan.landmarks)
            if (inside(l.position, lo, hi)) return &l;
        return nullptr;
    }

    // Fills one cell: span 2 is a whole block, span 1 a quarter of one in the old town.
    void block(int i, int j, int span) {
        const float x0 = coord(i), z0 = coord(j), size = step * static_cast<float>(span);
        const Vec2 centre{x0 + size / 2, z0 + size / 2};
        // Nothing is built in the canal's strip, and no pavement is laid there either.
        if (in_canal(centre.y)) return;
        const int di = district_index(centre);
        const District& d = plan.districts[static_cast<std::size_t>(di)];
        // Seeded by the cell's own place, so the number of draws made here shifts no other
        // block's.
        Dice dice(mix(plan.seed, i, j));
        // The first rectangle reaches to the asphalt and includes the pavement; the second stops
        // at the corridor, and it is where buildings go.
        auto [pave_lo, pave_hi] = inset(i, j, span, true);
        auto [lo, hi] = inset(i, j, span, false);
        if (d.kind == DistrictKind::Park) {
            city.parks.push_back({pave_lo, pave_hi, di});
            // The park's ground is already added, so a landmark takes the place of the trees and
            // furniture alone.
            if (landmark_in(pave_lo, pave_hi)) return;
            for (int n = 0; n < 14; ++n)
                prop(PropKind::Tree, {dice.range(lo.x + 3, hi.x - 3), dice.range(lo.y + 3, hi.y - 3)},
                     dice.range(0, 360), dice);
            prop(PropKind::Bench, {(lo.x + hi.x) / 2, lo.y + 2}, 0, dice);
            prop(PropKind::Bin, {(lo.x + hi.x) / 2 + 3, lo.y + 2}, 0, dice);
            return;
        }
        city.blocks.push_back({pave_lo, pave_hi, di});
        // The pavement stays, and the landmark has the plot to itself.
        if (landmark_in(lo, hi)) return;
        const auto height = [&](float bias = 1) { return dice.range(d.height_min, d.height_max) * bias; };
        switch (d.kind) {
            // The bias falls from 1.3 at the origin to 0.7 at 600 m and beyond; at 300 m it is 1.3
            // - 0.5 × 0.6 = 1.
            case DistrictKind::Downtown: {
                // Taller towards the centre of the city.
                const float central = 1.3f - std::min(1.0f, centre.length() / 600.0f) * 0.6f;
                const int nx = 1 + dice.below(2), nz = 1 + dice.below(2);
                plots(lo, hi, nx, nz, 6, [&](int, int, Vec2 a, Vec2 b) {
                    // Each tower draws back 0 to 3 m on all sides, so neighbouring ones stand 6 to
                    // 12 m apart.
                    const float inset_by = dice.range(0, 3);
                    add_building(a + Vec2{inset_by, inset_by}, b - Vec2{inset_by, inset_by}, height(central),
                                 di, dice, true);
                });
                break;
            }
            case DistrictKind::Midtown:
                plots(lo, hi, 2 + dice.below(2), 2, 4,
                      [&](int, int, Vec2 a, Vec2 b) { add_building(a, b, height(), di, dice, true); });
                break;
            case DistrictKind::OldTown:
                // Row houses round a courtyard.
                plots(lo, hi, 3, 3, 0, [&](int a, int b, Vec2 p, Vec2 q) {
                    // The middle one of the nine plots stays open as the courtyard.
                    if (a == 1 && b == 1) return;
                    // Shop fronts go to the four corner houses, where neither index is 1.
                    add_building(p, q, height(), di, dice, a != 1 && b != 1);
                });
                break;
            case DistrictKind::Residential:
                // Lawn inside the pavement. The same ground lies in both city.blocks and
                // city.parks, and round_corners tells it from a real park by the district's kind.
                city.parks.push_back({lo, hi, di});
                plots(lo, hi, 3, 3, 2, [&](int, int, Vec2 a, Vec2 b) {
                    const Vec2 c = (a + b) * 0.5f;
                    // These are half sizes: a house measures 10 to 14 m each way, centred on its
                    // plot.
                    const float w = dice.range(5, 7), dd = dice.range(5, 7);
                    add_building(c - Vec2{w, dd}, c + Vec2{w, dd}, height(), di, dice, false);
                    prop(PropKind::Tree, a + Vec2{1.5f, 1.5f}, dice.range(0, 360), dice);
                    if (dice.chance(0.4f)) prop(PropKind::ParkedCar, {b.x - 2, c.y}, 0, dice);
                });
                break;
            case DistrictKind::Harbour:
                if (dice.chance(0.45f)) {
                    yard(lo, hi, dice);
                } else {
                    plots(lo, hi, 1 + dice.below(2), 1, 8,
                          [&](int, int, Vec2 a, Vec2 b) { add_building(a, b, height(), di, dice, false); });
                }
                break;
            // Parks returned above; the case is here so that the switch names this kind too.
            case DistrictKind::Park:
                break;
        }
    }

    // An open container yard with a ramp rising away from the road, cones along its run-up.
    void yard(Vec2 lo, Vec2 hi, Dice& dice) {
        for (int n = 0; n < 10; ++n) {
            // Containers start 6 m past the middle, which leaves the near half to the ramp.
            const Vec2 at{dice.range(lo.x + 4, hi.x - 4), dice.range((lo.y + hi.y) / 2 + 6, hi.y - 4)};
            const float y = dice.chance(0.3f) ? 2.6f : 0;
            prop(PropKind::Container, at, dice.chance(0.5f) ? 0.0f : 90.0f, dice, y);
        }
        const float x = (lo.x + hi.x) / 2;
        city.ramps.push_back({{x, 0, lo.y + 4}, 0, 14, 6, dice.range(2.5f, 3.5f)});
        for (float side : {-1.0f, 1.0f}) {
            prop(PropKind::Cone, {x + side * 5, lo.y + 2}, 0, dice);
            prop(PropKind::Barrier, {x + side * 8, lo.y + 10}, 90, dice);
        }
    }

    // Walks the grid a whole block at a time, so it counts on cells being even.
    void blocks() {
        for (int i = 0; i < cells; i += 2)
            for (int j = 0; j < cells; j += 2) {
                const Vec2 centre{coord(i) + step, coord(j) + step};
                if (kind_at(centre) == DistrictKind::OldTown) {
                    for (int a = 0; a < 2; ++a)
                        for (int b = 0; b < 2; ++b) block(i + a, j + b, 1);
                } else {
                    block(i, j, 2);
                }
            }
        // The green strip between the ring road and the sea wall.
        const float in = plan.ring + 13.5f, out = plan.half_size;
        // Two strips span the full width and the other two fit between them, so the corners are
        // covered once. The inner edge is where the ring road's corridor ends. District -1 means
        // none and must be checked before it is used as an index.
        city.parks.push_back({{-out, -out}, {out, -in}, -1});
        city.parks.push_back({{-out, in}, {out, out}, -1});
        city.parks.push_back({{-out, -in}, {-in, in}, -1});
        city.parks.push_back({{in, -in}, {out, in}, -1});
        // Block indices start at 0, so no block passes this pair to mix().
        Dice dice(mix(plan.seed, -1, -1));
        for (float t = -plan.ring; t <= plan.ring; t += 30)
            for (float side : {-1.0f, 1.0f}) {
                const float r = side * (plan.ring + 20);
                prop(PropKind::Tree, {t, r}, dice.range(0, 360), dice);
                prop(PropKind::Tree, {r, t}, dice.range(0, 360), dice);
            }
    }

    // Neighbouring blocks that came out alike are told apart: in turn, each block that looks like
    // any of its neighbours takes its district's next colours or, with none left to try, a storey
    // more, until it looks like none of them. A block never changes after its turn, so none is
    // left like a neighbour.
    void vary_neighbours() {
        const std::size_t n = city.blocks.size();
        std::vector<std::vector<int>> next_to(n);
        // Visits each pair once and records it in both lists.
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b)
                if (neighbouring_blocks(city.blocks[a], city.blocks[b]))
                    next_to[a].push_back(static_cast<int>(b)), next_to[b].push_back(static_cast<int>(a));
        std::vector<std::vector<int>> houses(n);
        for (std::size_t i = 0; i < city.buildings.size(); ++i)
            if (city.buildings[i].block >= 0)
                houses[static_cast<std::size_t>(city.buildings[i].block)].push_back(static_cast<int>(i));
        std::vector<std::vector<std::array<int, 7>>> looks(n);
        for (std::size_t b = 0; b < n; ++b) looks[b] = look_of(city, houses[b]);
        std::vector<int> tries(n, 0);
        for (std::size_t b = 0; b < n; ++b) {
            // Blocks without buildings all have the same empty look and nothing to change, so the
            // loop below would never end for two of them side by side.
            if (houses[b].empty()) continue;
            const auto alike = [&] {
                return std::any_of(next_to[b].begin(), next_to[b].end(),
                                   [&](int o) { return looks[static_cast<std::size_t>(o)] == looks[b]; });
            };
            // This ends because the neighbours' looks stand still while this block changes: once
            // the colours are used up, every pass adds a storey, and a growing block can't keep
            // matching a fixed look.
            while (alike()) {
                const auto colours = static_cast<int>(
                    plan.districts[static_cast<std::size_t>(city.blocks[b].district)].colours.size());
                // With 4 colours, tries 0, 1 and 2 recolour and later ones add storeys. With one
                // colour or none it is false at once, so the modulo below never divides by zero.
                const bool recolour = tries[b]++ < colours - 1;
                // All the houses shift by the same amount, which keeps the differences within the
                // block.
                for (int h : houses[b]) {
                    Building& house = city.buildings[static_cast<std::size_t>(h)];
                    if (recolour)
                        house.colour = (house.colour + 1) % colours;
                    else
                        house.height = static_cast<float>(house.storeys() + 1) * kStorey;
                }
                // The stored look must follow the change, both for the test above and for the
                // blocks whose turn is still to come.
                looks[b] = look_of(city, houses[b]);
            }
        }
    }

    // A block's corner is rounded where it faces a junction: a road node diagonally off it,
    // with roads along both of the corner's sides.
    void round_corners() {
        const auto adjacent = city.adjacency();
        for (Area& a : city.blocks) round_corners(a, adjacent);
        // Lawns of residential blocks and the strip outside the ring keep square corners.
        for (Area& a : city.parks)
            if (a.district >= 0 &&
                plan.districts[static_cast<std::size_t>(a.district)].kind == DistrictKind::Park)
                round_corners(a, adjacent);
    }
    void round_corners(Area& a, const std::vector<std::vector<int>>& adjacent) {
        const auto corners = a.corners();
        const Vec2 centre = (a.min + a.max) * 0.5f;
        // round[k] belongs to corners()[k]; on_area reads them in the same order.
        for (std::size_t k = 0; k < 4; ++k) {
            const Vec2 p = corners[k];
            // The grid point nearest the corner, where any junction it faces stands.
            const auto grid = [&](float v) { return static_cast<int>(std::lround((v + plan.ring) / step)); };
            const auto found = node_at.find({grid(p.x), grid(p.y)});
            if (found == node_at.end()) continue;
            const int n = found->second;
            const Vec2 at = city.nodes[static_cast<std::size_t>(n)].position;
            const Vec2 off = at - p, out = p - centre;
            // Diagonally outward, no farther than the widest road's half.
            if (off.x * out.x <= 1 || off.y * out.y <= 1 || off.length() > 16) continue;
            const RoadEdge* along_x = nullptr;
            const RoadEdge* along_z = nullptr;
            for (int e : adjacent[static_cast<std::size_t>(n)]) {
                const RoadEdge& edge = city.edges[static_cast<std::size_t>(e)];
                const Vec2 d =
                    city.nodes[static_cast<std::size_t>(edge.a == n ? edge.b : edge.a)].position - at;
                // The road beside the corner's side runs the side's way, on the corner's side of
                // the node.
                if (std::abs(d.y) < 0.5f && d.x * out.x < 0) along_x = &edge;
                if (std::abs(d.x) < 0.5f && d.y * out.y < 0) along_z = &edge;
            }
            if (along_x && along_z) a.round[k] = kerb_radius(along_x->kind, along_z->kind);
        }
    }

    // Along every road: a lamp on one side, street furniture on the other, away from junctions.
    void street_props() {
        for (std::size_t n = 0; n < city.edges.size(); ++n) {
            const RoadEdge& e = city.edges[n];
            const Vec2 a = city.nodes[static_cast<std::size_t>(e.a)].position;
            const Vec2 b = city.nodes[static_cast<std::size_t>(e.b)].position;
            // The ends of an edge are always one grid step apart, so the length is never zero
            // here.
            const Vec2 dir = (b - a) * (1.0f / (b - a).length());
            const Vec2 side{dir.y, -dir.x};
            const Vec2 mid = (a + b) * 0.5f;
            const float off = e.asphalt_half_width() + 1.2f;
            // Lamps change sides from one edge to the next in the list; the furniture takes the
            // side opposite.
            const float lamp_side = (n % 2 == 0) ? 1.0f : -1.0f;
            Dice dice(mix(plan.seed, static_cast<int>(n), 7));
            // In degrees, 0 for a road along +z and 90 for one along +x.
            const float yaw = std::atan2(dir.x, dir.y) * 57.29578f;
            // A bridge gets a single lamp, raised 2.5 m, and no furniture.
            if (e.bridge) {
                prop(PropKind::Lamp, mid + side * off, yaw, dice, 2.5f);
                continue;
            }
            prop(PropKind::Lamp, mid + side * (lamp_side * off), yaw, dice);
            // Samples the district 1 m beyond the furniture, so that a road on a border is
            // furnished to suit that side and not the lamp's.
            const DistrictKind k = kind_at(mid - side * (lamp_side * off + 1));
            const Vec2 other = mid - side * (lamp_side * off);
            switch (k) {
                case DistrictKind::Downtown:
                case DistrictKind::Midtown: {
                    static constexpr PropKind kTown[] = {PropKind::Bench, PropKind::Bin, PropKind::Hydrant,
                                                         PropKind::BusStop};
                    // The 4 must match the length of kTown.
                    prop(kTown[dice.below(4)], other, yaw, dice);
                    break;
                }
                case DistrictKind::OldTown:
                    prop(dice.chance(0.5f) ? PropKind::Bin : PropKind::Bench, other, yaw, dice);
                    break;
                case DistrictKind::Residential:
                case DistrictKind::Park:
                    prop(PropKind::Tree, other, yaw, dice);
                    break;
                case DistrictKind::Harbour:
                    prop(dice.chance(0.5f) ? PropKind::Barrier : PropKind::Hydrant, other, yaw, dice);
                    break;
            }
        }
    }
};

// FNV-1a over the eight bytes, lowest first. Shifting the bytes out makes the result independent
// of the machine's byte order.
void feed(std::uint64_t& h, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (i * 8)) & 0xFFu;
        h *= 0x100000001B3ull;
    }
}
// Hashes the exact bits, so the smallest change in a value counts, and 0 differs from -0.
void feed(std::uint64_t& h, float f) { feed(h, static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
void feed(std::uint64_t& h, Vec2 v) { feed(h, v.x), feed(h, v.y); }
void feed(std::uint64_t& h, Vec3 v) { feed(h, v.x), feed(h, v.y), feed(h, v.z); }
// Goes through 32 bits unsigned so that a negative number isn't sign-extended to 64.
void feed(std::uint64_t& h, int v) { feed(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }

}  // namespace

// Order counts: the same items listed in another order give another hash. Fields not fed here,
// such as an edge's kind or a building's shop front, don't affect it.
std::uint64_t City::hash() const {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const auto& n : nodes) feed(h, n.position);
    for (const auto& e : edges)
        feed(h, e.a), feed(h, e.b), feed(h, e.lanes_each_way), feed(h, e.bridge ? 1 : 0);
    for (const auto* areas : {&blocks, &parks})
        for (const auto& a : *areas)
            feed(h, a.min), feed(h, a.max), feed(h, Vec2{a.round[0], a.round[1]}),
                feed(h, Vec2{a.round[2], a.round[3]});
    for (const auto& b : buildings) feed(h, b.min), feed(h, b.max), feed(h, b.height), feed(h, b.colour);
    for (const auto& p : props) feed(h, static_cast<int>(p.kind)), feed(h, p.position), feed(h, p.yaw);
    for (const auto& r : ramps) feed(h, r.base), feed(h, r.height);
    return h;
}

// A street on either side makes the tighter corner; the order of the arguments doesn't matter.
float kerb_radius(RoadKind a, RoadKind b) {
    return a == RoadKind::Street || b == RoadKind::Street ? 3.0f : 5.0f;
}

// The rectangle includes its edges, and then the rounded corners are cut away. With r = 5 at
// corner (0, 0) the arc's centre is (5, 5): point (1, 1) is 5.66 m from it and off the area, while
// (2, 2) is 4.24 m away and on it.
bool on_area(const Area& area, Vec2 p) {
    if (p.x < area.min.x || p.x > area.max.x || p.y < area.min.y || p.y > area.max.y) return false;
    const auto corners = area.corners();
    for (std::size_t k = 0; k < 4; ++k) {
        const float r = area.round[k];
        if (r <= 0) continue;
        // The arc's centre, r in from the corner on both axes.
        const Vec2 c = corners[k] + Vec2{k == 0 || k == 3 ? r : -r, k < 2 ? r : -r};
        const bool in_square = std::abs(p.x - corners[k].x) < r && std::abs(p.y - corners[k].y) < r;
        if (in_square && (p - c).length() > r) return false;
    }
    return true;
}

// Rounds to the nearest whole storey, and even the lowest building counts as one.
int Building::storeys() const { return std::max(1, static_cast<int>(std::round(height / kStorey))); }

bool neighbouring_blocks(const Area& a, const Area& b) {
    // Across a road: apart by no more than the widest road on one axis, facing each other
    // along more than a plot's width on the other.
    constexpr float kWidestRoad = 25, kFacing = 5;
    // Positive is the distance between two ranges, negative the length of their overlap.
    const auto gap = [](float lo0, float hi0, float lo1, float hi1) {
        return std::max(lo0, lo1) - std::min(hi0, hi1);
    };
    // Two blocks 86 m wide across an avenue give gx = 14 and gz = -86, so they are neighbours.
    // Diagonal ones give 14 and 14 and are not, nor are blocks that touch, with a gap of 0.
    const float gx = gap(a.min.x, a.max.x, b.min.x, b.max.x), gz = gap(a.min.y, a.max.y, b.min.y, b.max.y);
    return (gx > 0 && gx < kWidestRoad && gz < -kFacing) || (gz > 0 && gz < kWidestRoad && gx < -kFacing);
}

// The same description that vary_neighbours compares. A block with no buildings, or an index that
// no building carries, gives an empty list.
std::vector<std::array<int, 7>> block_look(const City& city, int block) {
    std::vector<int> in;
    for (std::size_t i = 0; i < city.buildings.size(); ++i)
        if (city.buildings[i].block == block) in.push_back(static_cast<int>(i));
    return look_of(city, in);
}

// Lists the indices of edges, not of nodes, for each node; every edge appears at both of its ends.
std::vector<std::vector<int>> City::adjacency() const {
    std::vector<std::vector<int>> out(nodes.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        out[static_cast<std::size_t>(edges[i].a)].push_back(static_cast<int>(i));
        out[static_cast<std::size_t>(edges[i].b)].push_back(static_cast<int>(i));
    }
    return out;
}

// On a tie the lower index wins. With no nodes it still returns 0, so the caller must know that
// the city has some.
int City::nearest_node(Vec2 p) const {
    int best = 0;
    float best_d = 1e30f;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const float d = (nodes[i].position - p).length();
        if (d < best_d) best_d = d, best = static_cast<int>(i);
    }
    return best;
}

float distance_to_edge(const City& city, const RoadEdge& e, Vec2 p) {
    const Vec2 a = city.nodes[static_cast<std::size_t>(e.a)].position;
    const Vec2 b = city.nodes[static_cast<std::size_t>(e.b)].position;
    const Vec2 ab = b - a, ap = p - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    // Projects p on the edge and clamps to its ends, so beyond an end the distance is to that
    // node. An edge of no length counts as its first point.
    const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).length();
}

City generate_city(const CityPlan& plan) {
    Builder b(plan);
    // Without districts there is nothing for district_at to find, and fewer than two cells can't
    // hold a block; the result is then an empty city.
    if (plan.districts.empty() || b.cells < 2) return {};
    b.roads();
    b.blocks();
    b.vary_neighbours();
    b.round_corners();
    b.street_props();
    // The water lies 11 m inside the canal's strip on both banks, which is an avenue's corridor
    // half width, and runs the full width of the map.
    b.city.water_min = {-plan.half_size, plan.canal_z + 11};
    b.city.water_max = {plan.half_size, plan.canal_z + plan.block - 11};
    // A member of a local object isn't moved on return by itself; without std::move the whole city
    // would be copied.
    return std::move(b.city);
}

// Keeps a single city. A call with a different plan overwrites it in place, so a reference from an
// earlier call then shows the new city.
const City& generated_city(const CityPlan& plan) {
    // Keyed by the plan's own digest: a content folder read again gives the same plan. A
    // worker may be making it ahead of the scene that asks for it.
    static std::mutex busy;
    // Held while the city is made, so a second caller waits and then finds it ready instead of
    // making it again.
    std::lock_guard lock(busy);
    static std::uint64_t key = 0;
    static City cached;
    std::uint64_t h = 0xCBF29CE484222325ull;
    feed(h, static_cast<int>(plan.seed));
    feed(h, plan.half_size), feed(h, plan.ring), feed(h, plan.block), feed(h, plan.canal_z);
    for (float b : plan.bridges) feed(h, b);
    for (const District& d : plan.districts) {
        feed(h, static_cast<int>(d.kind)), feed(h, d.min), feed(h, d.max), feed(h, d.height_min);
        // The number of colours is enough, because buildings store an index into them and not the
        // colour itself.
        feed(h, d.height_max), feed(h, static_cast<int>(d.colours.size()));
    }
    for (const Landmark& l : plan.landmarks) feed(h, l.position);
    // The empty check covers the first call, when key holds no real digest yet. A plan that yields
    // an empty city is tried again at each call.
    if (h != key || cached.nodes.empty()) {
        cached = generate_city(plan);
        key = h;
    }
    return cached;
}

}  // namespace pc
