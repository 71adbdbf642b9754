#include "platform/vehicles/ai_driver.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/vehicles/car_controller.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

// What the driver plans to brake at, m/s²: well inside what the car can do.
constexpr float kPlannedBraking = 4;
// Half the width of the path the driver keeps clear ahead (m): a car's width and a margin.
constexpr float kPathHalfWidth = 2;
// Half a car's length (m), from its centre to its bumper.
constexpr float kHalfLength = 2.2f;
// How far ahead (m) the driver looks, and how often (s) it re-reads what is about.
constexpr float kLookAhead = 40;
constexpr float kReread = 1;
// Seconds stopped for the same hold-up before the driver edges on past it, and for how long.
constexpr float kPatience = 4;
constexpr float kPushOn = 3;

}  // namespace

float AiDriver::gap_ahead() {
    vehicles_age_ += engine().time().fixed_delta_time();
    if (vehicles_age_ > kReread) {
        vehicles_age_ = 0;
        vehicles_.clear();
        for (CarController* c : engine().find_objects_of_type<CarController>())
            if (&c->game_object() != &game_object()) vehicles_.push_back(c->game_object());
        for (MotorbikeController* b : engine().find_objects_of_type<MotorbikeController>())
            vehicles_.push_back(b->game_object());
    }
    const Vec3 p = transform().position(), f = transform().forward(), r = transform().right();
    float best = 1e9f;
    for (const auto& ref : vehicles_) {
        const GameObject* g = ref.get();
        if (!g || !g->active_in_hierarchy()) continue;
        const Vec3 rel = g->transform().position() - p;
        const float ahead = dot(rel, f);
        if (ahead <= 0 || ahead > kLookAhead || std::abs(dot(rel, r)) > kPathHalfWidth) continue;
        best = std::min(best, ahead - 2 * kHalfLength);
    }
    return best;
}

void AiDriver::on_enable() {
    finished_ = false;
    warned_ = false;
    waiting_ = pushing_on_ = 0;
    vehicles_age_ = 1e9f;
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
    float wanted = mathf::lerp(cruise_speed, corner_speed, std::abs(angle) / 60.0f);
    // Something in the way: slow so as to stop short of it, as a driver would. Kept waiting
    // (two cars nose to nose at a junction wait for each other), it edges on past it.
    const float dt = engine().time().fixed_delta_time();
    if (pushing_on_ > 0) {
        pushing_on_ -= dt;
    } else if (const float gap = watch_vehicles ? gap_ahead() : 1e9f; gap < kLookAhead) {
        const float room = std::sqrt(2 * kPlannedBraking * std::max(0.0f, gap - stand_off));
        wanted = std::min(wanted, room);
        waiting_ = room < 2 && std::abs(car->forward_speed()) < 0.5f ? waiting_ + dt : 0;
        if (waiting_ > kPatience) {
            waiting_ = 0;
            pushing_on_ = kPushOn;
        }
    } else {
        waiting_ = 0;
    }
    float v = car->forward_speed();
    car->throttle_input = v < wanted ? mathf::clamp01((wanted - v) / 3) : 0;
    car->brake_input = wanted < 0.5f ? 1.0f : v > wanted + 2 ? mathf::clamp01((v - wanted) / 5) : 0;
}

}  // namespace pc
