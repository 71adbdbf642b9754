#pragma once

#include "content/city/city_plan.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

// A road graph node: a junction, a bend or a point along a straight.
struct RoadNode {
    Vec2 position;
};

enum class RoadKind { Ring, Avenue, Street };

// A stretch of road between two nodes, driven both ways.
struct RoadEdge {
    int a = 0, b = 0;
    RoadKind kind = RoadKind::Avenue;
    int lanes_each_way = 1;
    bool bridge = false;

    [[nodiscard]] float asphalt_half_width() const;
    // Asphalt plus the pavement on each side, from the centre line.
    [[nodiscard]] float corridor_half_width() const;
};

// A building's storey: its height is drawn as a whole number of them.
inline constexpr float kStorey = 3.5f;

struct Building {
    Vec2 min, max;
    float height = 10;
    int colour = 0;  // into its district's colours
    int district = 0;
    bool shop_front = false;  // a lit ground floor
    int block = -1;           // into the city's blocks

    // Storeys as drawn: at least one.
    [[nodiscard]] int storeys() const;
};

enum class PropKind { Lamp, Tree, Bench, Bin, Hydrant, BusStop, ParkedCar, Cone, Barrier, Container };

struct Prop {
    PropKind kind = PropKind::Lamp;
    Vec3 position;
    float yaw = 0;  // degrees about the up axis
    int variant = 0;
};

// A sloped slab the bike can ride up and jump from.
struct Ramp {
    Vec3 base;  // centre of the low edge, on the ground
    float yaw = 0;
    float length = 14, width = 6, height = 3;
};

// A rectangle of the ground with its own surface.
struct Area {
    Vec2 min, max;
    int district = 0;
    // The kerb's radius at each corner, from (min.x, min.y) round by (max.x, min.y): rounded
    // where the corner faces a junction, square (0) elsewhere.
    std::array<float, 4> round{};

    [[nodiscard]] bool rounded() const {
        return round[0] > 0 || round[1] > 0 || round[2] > 0 || round[3] > 0;
    }
    [[nodiscard]] std::array<Vec2, 4> corners() const {
        return {Vec2{min.x, min.y}, Vec2{max.x, min.y}, Vec2{max.x, max.y}, Vec2{min.x, max.y}};
    }
};

struct City {
    std::vector<RoadNode> nodes;
    std::vector<RoadEdge> edges;
    std::vector<Area> blocks;  // raised pavement between the roads
    std::vector<Area> parks;   // grass
    std::vector<Building> buildings;
    std::vector<Prop> props;
    std::vector<Ramp> ramps;
    Vec2 water_min, water_max;  // the canal
    int spawn_node = 0;

    // A digest of everything generated: the same plan and seed give the same value.
    [[nodiscard]] std::uint64_t hash() const;
    // The edges meeting at each node.
    [[nodiscard]] std::vector<std::vector<int>> adjacency() const;
    [[nodiscard]] int nearest_node(Vec2 p) const;
};

// Whether blocks a and b face each other across one road.
[[nodiscard]] bool neighbouring_blocks(const Area& a, const Area& b);

// What a player sees of a block's buildings: each one's footprint from the corner of them all
// (to half a metre), storeys, colour and ground floor, in a fixed order. Blocks with the same
// look are drawn the same but for the pavement round them.
[[nodiscard]] std::vector<std::array<int, 7>> block_look(const City& city, int block);

// The whole city of `plan`, deterministic in the plan and its seed; no two neighbouring blocks
// with buildings look the same.
[[nodiscard]] City generate_city(const CityPlan& plan);

// The city of `plan`, generated once per plan and kept, so that reloading the scene does not
// generate it again.
[[nodiscard]] const City& generated_city(const CityPlan& plan);

// The kerb's radius where roads of kinds a and b meet: a street's corner is tighter.
[[nodiscard]] float kerb_radius(RoadKind a, RoadKind b);

// Whether p lies on an area's pavement, its rounded-off corners not included.
[[nodiscard]] bool on_area(const Area& area, Vec2 p);

// Distance from p to the centre line of edge e.
[[nodiscard]] float distance_to_edge(const City& city, const RoadEdge& e, Vec2 p);

}  // namespace pc
