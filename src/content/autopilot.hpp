#pragma once

#include "content/city/city_generator.hpp"
#include "platform/component.hpp"
#include "platform/ref.hpp"

#include <vector>

namespace pc {

class CarController;
class GameObject;
class MotorbikeController;

// Rides the motorbike on its object to `target` along the city's roads, through the controls a
// rider holds (throttle, brake, steer, shift): it steers for a point ahead on its way, keeps to
// the right of the centre line, slows in time for corners and for a car ahead on its way, and
// backs off when it is stuck against something. A target that drives (a body that is not
// kinematic) is followed `keep_behind` metres back, or, with `ram`, ridden into.
//
// It lets go of the controls when it is switched off. Scenarios and the attract mode use it;
// a player never does.
class Autopilot final : public Component {
public:
    const City* city = nullptr;  // without one it rides straight at the target
    Ref<GameObject> target;
    float top_speed = 0;  // m/s, 0: as fast as the bike, the road and the traffic allow
    bool ram = false;
    // Rides through a still target as fast as the way to it allows (a speed gate), instead of
    // arriving slow enough to turn just past it.
    bool through = false;
    float keep_behind = 16;
    float keep_right = 1.75f;  // from the centre line: the inner lane, which traffic leaves free

    // The bike reached a still target's trigger (or came within a few metres of a target
    // without one), or a driving target came to rest with the bike near it.
    [[nodiscard]] bool arrived() const { return arrived_; }
    // The game has taken the bike's controls away (a zone or a mission's end stopped it).
    [[nodiscard]] bool halted() const { return halted_time_ > 0.5f; }
    [[nodiscard]] float seconds() const { return seconds_; }
    // The way planned last, on the ground plane (x, z).
    [[nodiscard]] const std::vector<Vec2>& route() const { return route_; }
    [[nodiscard]] float route_length() const;

private:
    void on_enable() override;
    void on_disable() override;
    void fixed_update() override;

    void plan(Vec2 at, Vec2 heading);
    [[nodiscard]] bool target_moves() const;
    [[nodiscard]] Vec2 target_point() const;
    void check_arrival(Vec3 from, Vec3 to, float dt);
    // Advances along the way past the bike and returns the point `ahead` metres on.
    Vec2 follow(Vec2 at, float ahead);
    [[nodiscard]] float corner_speed(Vec2 at, float grip, float brake) const;
    [[nodiscard]] float traffic_speed(Vec2 at, float v, float brake);
    void press(float throttle, float brake, float steer, bool shift);

    std::vector<Vec2> route_;
    std::size_t leg_ = 0;  // the segment of route_ the bike is on
    std::vector<Ref<CarController>> cars_;
    float cars_age_ = 1e9f;
    float replan_age_ = 0;
    bool arrived_ = false;
    float halted_time_ = 0;
    bool had_control_ = false;
    float seconds_ = 0;
    float stuck_time_ = 0;
    float backing_time_ = 0;
    float target_rest_ = 0;
    float pressed_time_ = 0;     // pushing on the target to ram with no blow
    bool falling_back_ = false;  // for the run-up to the next blow
    Vec3 target_start_{};
    Vec3 last_position_{};
};

}  // namespace pc
