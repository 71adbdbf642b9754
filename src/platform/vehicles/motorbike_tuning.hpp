#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// How one bike rides. The garage's bikes differ only in these numbers, which come from data.
struct MotorbikeTuning {
    std::string name = "bike";
    float mass = 220;         // kg
    float acceleration = 7;   // m/s² from standstill at full throttle
    float top_speed = 38;     // m/s
    float brake = 14;         // m/s² at full reverse throttle while rolling forward
    float reverse_speed = 6;  // m/s
    float handling = 1;       // scales steering lock and turn response
    float grip = 1.1f;        // sideways grip in g
    float max_lean = 45;      // degrees
    // The engine note: a gearbox of `gears` ratios spread over the speed range, the revs
    // running from idle to the redline in each.
    int gears = 5;
    float idle_rpm = 1500;
    float redline_rpm = 9000;
};

// A JSON array of objects with any of the fields above; missing fields keep their defaults.
// Bad entries are logged and skipped, a bad document gives an empty list.
[[nodiscard]] std::vector<MotorbikeTuning> parse_motorbike_tunings(std::string_view json);

}  // namespace pc
