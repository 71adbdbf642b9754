#pragma once

#include "platform/vehicles/motorbike_tuning.hpp"

namespace pc {

class Engine;

// What a rider would measure of a bike on a flat, empty test ground. Speeds are body speeds
// in km/h (m/s × 3.6); a figure the bike cannot reach (0–100 on a bike slower than that) is
// negative.
struct MotorbikeFigures {
    float zero_to_100_s = -1;     // full throttle from standstill
    float top_speed_kmh = 0;      // where full throttle stops gaining
    float brake_from_100_m = -1;  // full brake from 100 km/h to a stop
    float circle_at_30_m = -1;    // diameter of the full-steering circle held at 30 km/h
    float circle_at_60_m = -1;    // the same at 60 km/h
};

// Rides `tuning` through the standard trials in `engine`, whose physics must be running.
// Each trial spawns its own bike on a test ground far below the scene and removes it after.
[[nodiscard]] MotorbikeFigures measure_motorbike(Engine& engine, const MotorbikeTuning& tuning);

}  // namespace pc
