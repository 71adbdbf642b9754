/*
 * Drives the CarController on the same object by writing its throttle, brake and steering inputs
 * each fixed step, from the direction to the current waypoint and the car's own forward speed. It
 * does not start the engine, so the throttle has no effect until start_engine is called.
 */
#include "platform/vehicles/ai_driver.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/vehicles/car_controller.hpp"

#include <algorithm>
#include <cmath>

namespace pc {

void AiDriver::on_enable() {
    finished_ = false;
    warned_ = false;
}

void AiDriver::fixed_update() {
    auto* car = get_component<CarController>();
    if (!car || waypoints.empty()) return;
    int n = static_cast<int>(waypoints.size());
    if (current_waypoint < 0 || current_waypoint >= n) {
        if (!warned_)
            log_warning("waypoint {} of '{}' is not one of its {}; starting from 0", current_waypoint,
                        game_object().name(), n);
        warned_ = true;
        current_waypoint = 0;
    }
    if (finished_) {
        car->throttle_input = 0;
        car->brake_input = 1;
        car->steer_input = 0;
        return;
    }
    GameObject* goal = waypoints[static_cast<std::size_t>(current_waypoint)].get();
    Vec3 pos = transform().position();
    Vec3 d = goal ? goal->transform().position() - pos : Vec3{};
    d.y = 0;
    // A null waypoint counts as reached, so gaps in the list are passed one per step; the inputs
    // keep their last values for that step.
    if (!goal || d.length() < reach_radius) {
        if (++current_waypoint >= n) {
            ++laps_;
            current_waypoint = 0;
            finished_ = !loop;
        }
        return;
    }
    Vec3 f = transform().forward();
    Vec3 r = transform().right();
    float angle = std::atan2(dot(d, r), dot(d, f)) * kRad2Deg;
    car->steer_input = std::clamp(angle / std::max(1.0f, car->tuning.max_steer), -1.0f, 1.0f);
    // At 30 degrees off, the default speeds give 10.5 m/s. From there to 12.5 the car coasts,
    // which keeps it from flicking between throttle and brake.
    float wanted = mathf::lerp(cruise_speed, corner_speed, std::abs(angle) / 60.0f);
    float v = car->forward_speed();
    car->throttle_input = v < wanted ? mathf::clamp01((wanted - v) / 3) : 0;
    car->brake_input = v > wanted + 2 ? mathf::clamp01((v - wanted) / 5) : 0;
}

}  // namespace pc
