#pragma once

#include "platform/component.hpp"
#include "platform/ref.hpp"

#include <vector>

namespace pc {

// Follows a path of waypoints by steering the car controller on its object.
class AiDriver final : public Component {
public:
    std::vector<Ref<GameObject>> waypoints;
    int current_waypoint = 0;
    bool loop = true;
    float reach_radius = 5;
    float cruise_speed = 14;  // m/s on straights
    float corner_speed = 7;   // m/s into a sharp turn
    // Slows to stop this far (m, bumper to bumper) behind a car or bike in its way.
    float stand_off = 4;
    // Off when something that already knows where every vehicle is sets the driver's speeds:
    // looking round the scene is then work done twice, once a second for every car.
    bool watch_vehicles = true;

    [[nodiscard]] int laps() const { return laps_; }
    [[nodiscard]] bool finished() const { return finished_; }

private:
    void on_enable() override;
    void fixed_update() override;
    // Metres to the nearest vehicle in the car's path ahead, bumper to bumper; large when clear.
    [[nodiscard]] float gap_ahead();

    int laps_ = 0;
    bool finished_ = false;
    bool warned_ = false;
    std::vector<Ref<GameObject>> vehicles_;  // what may stand in the way, re-read now and then
    float vehicles_age_ = 1e9f;
    float waiting_ = 0, pushing_on_ = 0;
};

}  // namespace pc
