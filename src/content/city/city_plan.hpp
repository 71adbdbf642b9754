#pragma once

#include "platform/math.hpp"

#include <cstddef>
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

// The colours of the city's surfaces and street furniture (the buildings' come with their
// districts). Every one is given by the plan's file; these are what a plan made in code gets.
struct CityPalette {
    Color asphalt{0.22f, 0.22f, 0.24f, 1};
    Color pavement{0.62f, 0.61f, 0.58f, 1};
    Color grass{0.30f, 0.50f, 0.24f, 1};
    Color marking{0.92f, 0.92f, 0.88f, 1};
    Color roof{0.33f, 0.32f, 0.33f, 1};
    Color shop{1.0f, 0.9f, 0.7f, 1};
    Color water{0.16f, 0.34f, 0.48f, 1};
    Color concrete{0.58f, 0.56f, 0.52f, 1};
    Color ramp{0.95f, 0.55f, 0.12f, 1};
    Color fence{0.25f, 0.27f, 0.28f, 1};
    Color trunk{0.36f, 0.25f, 0.16f, 1};
    Color leaves{0.22f, 0.45f, 0.2f, 1};
    Color lamp{1.0f, 0.95f, 0.75f, 1};
    Color metal{0.35f, 0.36f, 0.38f, 1};
    Color wood{0.55f, 0.38f, 0.22f, 1};
    Color red{0.78f, 0.12f, 0.1f, 1};
    Color orange{1.0f, 0.45f, 0.05f, 1};
    Color glass{0.45f, 0.6f, 0.7f, 1};
    Color beacon{1.0f, 0.15f, 0.1f, 1};
    std::vector<Color> cars{
        {0.75f, 0.1f, 0.1f, 1}, {0.9f, 0.9f, 0.88f, 1}, {0.15f, 0.25f, 0.55f, 1}, {0.2f, 0.2f, 0.22f, 1}};
    std::vector<Color> containers{
        {0.72f, 0.2f, 0.12f, 1}, {0.12f, 0.38f, 0.62f, 1}, {0.2f, 0.52f, 0.3f, 1}, {0.85f, 0.65f, 0.15f, 1}};

    // The single colours by their key in the file.
    struct Named {
        const char* key;
        Color CityPalette::*colour;
    };
    static constexpr Named kNamed[] = {
        {"asphalt", &CityPalette::asphalt}, {"pavement", &CityPalette::pavement},
        {"grass", &CityPalette::grass},     {"marking", &CityPalette::marking},
        {"roof", &CityPalette::roof},       {"shop", &CityPalette::shop},
        {"water", &CityPalette::water},     {"concrete", &CityPalette::concrete},
        {"ramp", &CityPalette::ramp},       {"fence", &CityPalette::fence},
        {"trunk", &CityPalette::trunk},     {"leaves", &CityPalette::leaves},
        {"lamp", &CityPalette::lamp},       {"metal", &CityPalette::metal},
        {"wood", &CityPalette::wood},       {"red", &CityPalette::red},
        {"orange", &CityPalette::orange},   {"glass", &CityPalette::glass},
        {"beacon", &CityPalette::beacon}};
    // At most this many car and container colours each, so that the street props' colours fit
    // the texture they are drawn from.
    static constexpr std::size_t kMaxVariants = 8;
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
    CityPalette palette;

    // The district owning point p (the last one, the fallback, when none names it).
    [[nodiscard]] const District& district_at(Vec2 p) const;
};

}  // namespace pc
