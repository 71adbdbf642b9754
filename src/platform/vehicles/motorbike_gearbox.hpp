#pragma once

namespace pc {

struct MotorbikeTuning;

struct GearState {
    int gear = 1;    // 1 .. tuning.gears
    float rpm = 0;   // engine revs per minute
    float load = 0;  // 0..1: how hard the engine pulls (the throttle, less near the redline)
};

// The gear and revs a bike's engine would show at `speed` (m/s along its heading) with
// `throttle` (0..1). The bike has no real gearbox: each gear covers an equal share of the
// speed up to the top speed, and the revs climb from a shift point to the redline in it, so
// they drop at each change up as a rider hears it.
[[nodiscard]] GearState virtual_gearbox(const MotorbikeTuning& tuning, float speed, float throttle);

}  // namespace pc
