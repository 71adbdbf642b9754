#pragma once

#include "platform/math.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pc {

// What a district builds on its blocks.
enum class DistrictKind { Downtown, Midtown, OldTown, Residential, Park, Harbour };

struct District {
    std::string name;
    DistrictKind kind = DistrictKind::Midtown;
    Vec2 min, max;  // x/z rectangle; the first district holding a point owns it
    float height_min = 10, height_max = 30;
    std::vector<Color> colours;
};

struct Landmark {
    std::string kind;  // tower, ferris_wheel, stadium
    Vec2 position;
};

// The authored plan the city is generated from (assets/city/districts.json). Everything the
// generator places follows from it and the seed.
struct CityPlan {
    std::uint32_t seed = 1;
    float half_size = 1300;      // ground and sea wall span ±half_size
    float ring = 1200;           // the ring road runs on ±ring
    float block = 100;           // main road spacing
    float canal_z = 600;         // the canal fills the blocks between canal_z and canal_z + block
    std::vector<float> bridges;  // x of the roads that cross the canal (the ring's always do)
    std::vector<District> districts;
    std::vector<Landmark> landmarks;
    Vec3 helicopter_centre{0, 90, 0};
    float helicopter_radius = 220;
    int traffic_cars = 40;

    // The district owning point p (the last one, the fallback, when none names it).
    [[nodiscard]] const District& district_at(Vec2 p) const;
};

}  // namespace pc
