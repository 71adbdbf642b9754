#pragma once

#include "platform/component.hpp"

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

    [[nodiscard]] int laps() const { return laps_; }
    [[nodiscard]] bool finished() const { return finished_; }

private:
    void on_enable() override;
    void fixed_update() override;

    int laps_ = 0;
    bool finished_ = false;
    bool warned_ = false;
};

}  // namespace pc
