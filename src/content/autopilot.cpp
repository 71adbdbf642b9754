#include "content/autopilot.hpp"

#include "content/city/road_route.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/rigidbody.hpp"
#include "platform/vehicles/car_controller.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pc {
namespace {

constexpr float kGravity = 9.81f;
// Of the tyres' grip and the brake's pull the rider plans with: the rest is the margin.
constexpr float kGripUse = 0.55f;
constexpr float kBrakeUse = 0.6f;
constexpr float kWheelBase = 1.4f;
constexpr float kSteerLock = 35 * kDeg2Rad;
// How far round a corner the way's line is cut: the radius a right angle is ridden on.
constexpr float kCornerRadius = 9;
// Metres past a still target within which the next way may turn.
constexpr float kRunOut = 60;
// A car this close to the way, centre to centre, is in it.
constexpr float kLaneClearance = 2.6f;
// Metres kept to a car ahead once stopped behind it.
constexpr float kStandOff = 9;
constexpr float kStillTarget = 3;  // m: near enough to a target without a trigger
// s: a driving target at rest this long has stopped for good; longer than traffic takes to clear
// a car wedged against it.
constexpr float kTargetParked = 25;
// A target to ram is charged at from this close (m), this much faster than it drives (m/s).
constexpr float kChargeDistance = 45;
constexpr float kRamSpeed = 9;
// Centre to centre, the bike touches the target's back at this distance, and takes its run-up
// for the next blow from this far (m).
constexpr float kRammed = 4.5f;
constexpr float kRunUp = 18;

Vec2 flat(Vec3 v) { return {v.x, v.z}; }
float dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 unit(Vec2 v) {
    const float l = v.length();
    return l > 1e-6f ? v * (1 / l) : Vec2{};
}

float distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float t = std::clamp(dot2(p - a, ab) / std::max(1e-6f, dot2(ab, ab)), 0.0f, 1.0f);
    return (p - (a + ab * t)).length();
}

}  // namespace

float Autopilot::route_length() const {
    float l = 0;
    for (std::size_t i = 1; i < route_.size(); ++i) l += (route_[i] - route_[i - 1]).length();
    return l;
}

void Autopilot::on_enable() {
    arrived_ = false;
    halted_time_ = 0;
    had_control_ = false;
    seconds_ = 0;
    stuck_time_ = backing_time_ = target_rest_ = 0;
    falling_back_ = false;
    pressed_time_ = 0;
    cars_age_ = 1e9f;
    last_position_ = transform().position();
    if (GameObject* t = target.get()) target_start_ = t->transform().position();
    plan(flat(last_position_), flat(transform().forward()));
}

void Autopilot::on_disable() {
    Input& in = engine().input();
    for (const char* c : {"throttle", "brake", "steer", "shift"}) in.release_control(c);
}

bool Autopilot::target_moves() const {
    GameObject* t = target.get();
    const Rigidbody* rb = t ? t->get_component<Rigidbody>() : nullptr;
    return rb && !rb->is_kinematic;
}

Vec2 Autopilot::target_point() const {
    GameObject* t = target.get();
    return t ? flat(t->transform().position()) : flat(transform().position());
}

void Autopilot::plan(Vec2 at, Vec2 heading) {
    const Vec2 goal = target_point();
    route_ = city && !city->nodes.empty() ? pc::keep_right(road_route(*city, at, heading, goal), keep_right)
                                          : std::vector<Vec2>{at, goal};
    leg_ = 0;
    replan_age_ = 0;
}

void Autopilot::fixed_update() {
    auto* bike = get_component<MotorbikeController>();
    auto* rb = get_component<Rigidbody>();
    GameObject* goal = target.get();
    if (!bike || !rb || !goal) return;
    const float dt = engine().time().fixed_delta_time();
    seconds_ += dt;
    const Vec3 pos = transform().position();
    if (bike->player_control) had_control_ = true;
    halted_time_ = had_control_ && !bike->player_control ? halted_time_ + dt : 0;
    check_arrival(last_position_, pos, dt);
    last_position_ = pos;
    if (arrived_) {
        press(0, 0, 0, false);
        return;
    }

    const Vec2 at = flat(pos), heading = unit(flat(transform().forward()));
    const bool moving = target_moves();
    replan_age_ += dt;
    if (moving && replan_age_ > 1) plan(at, heading);

    const MotorbikeTuning& t = bike->tuning;
    const float v = bike->forward_speed();
    const float lookahead = std::clamp(std::abs(v) * 0.7f, 5.0f, 30.0f);
    Vec2 aim = follow(at, lookahead);
    // Near a target to ram, straight at where it will be when the bike gets there.
    const Rigidbody* target_body = goal->get_component<Rigidbody>();
    const float gap = (target_point() - at).length();
    const bool charging = ram && moving && gap < kChargeDistance;
    if (charging) aim = target_point() + flat(target_body->velocity()) * (gap / std::max(5.0f, v));
    const Vec2 to_aim = aim - at;
    const Vec2 right{heading.y, -heading.x};
    const float d2 = std::max(1.0f, dot2(to_aim, to_aim));
    const float angle = std::atan2(dot2(to_aim, right), dot2(to_aim, heading));

    float wanted = top_speed > 0 ? std::min(top_speed, t.top_speed) : t.top_speed;
    wanted = std::min(wanted, corner_speed(at, t.grip, t.brake));
    wanted = std::min(wanted, traffic_speed(at, v, t.brake));
    if (std::abs(angle) > 45 * kDeg2Rad) wanted = std::min(wanted, 5.0f);
    const float their = moving ? target_body->velocity().length() : 0;
    if (moving && !ram) wanted = std::min(wanted, std::max(0.0f, their + 0.5f * (gap - keep_behind)));
    // Pressed against the target there is no blow: drop back for a run-up, then charge again.
    pressed_time_ = charging && gap < kRammed && v - their < 2 ? pressed_time_ + dt : 0;
    if (pressed_time_ > 1) falling_back_ = true;
    if (falling_back_ && (!charging || gap > kRunUp)) falling_back_ = false;
    if (falling_back_)
        wanted = std::max(0.0f, their - kRamSpeed);
    else if (charging && std::abs(angle) < 45 * kDeg2Rad)
        wanted = std::min(t.top_speed, their + kRamSpeed);

    // Stuck against something: back off a little, turning the other way, and plan again.
    if (backing_time_ > 0) {
        backing_time_ -= dt;
        press(0, 1, angle > 0 ? -1.0f : 1.0f, false);
        if (backing_time_ <= 0) plan(at, heading);
        return;
    }
    stuck_time_ =
        bike->player_control && !bike->down() && wanted > 3 && std::abs(v) < 0.8f ? stuck_time_ + dt : 0;
    if (stuck_time_ > 2.5f) {
        stuck_time_ = 0;
        backing_time_ = 1.5f;
    }

    // Pure pursuit: the arc through the aim point, as a part of the tightest turn the bike has.
    const float curvature = 2 * dot2(to_aim, right) / d2;
    const float speed = std::max(std::abs(v), 1.0f);
    const float lock = std::tan(std::min(kSteerLock * t.handling, 60 * kDeg2Rad)) / kWheelBase;
    const float grip = t.grip * kGravity * 0.95f / (speed * speed);
    // Far off its heading the arc means little: turn as tight as the bike can.
    const float steer = std::abs(angle) > 60 * kDeg2Rad
                            ? (angle < 0 ? -1.0f : 1.0f)
                            : std::clamp(curvature / std::min(lock, grip), -1.0f, 1.0f);

    // A way back behind the bike: stop before turning round, or the turn runs wide into a wall.
    if (std::abs(angle) > 100 * kDeg2Rad && v > 5) {
        press(0, 1, 0, false);
        return;
    }
    const float err = wanted - v;
    float throttle = 0, brake = 0;
    if (err > 0)
        throttle = std::clamp(err / 2, 0.0f, 1.0f);
    else if (err < -0.5f)
        brake = std::clamp(-err / 4, 0.0f, 1.0f);
    press(throttle, brake, steer, err > 6 && std::abs(steer) < 0.3f);
    if (std::fmod(seconds_, 0.5f) < dt)
        log_trace(
            "autopilot {:.1f} s at ({:.1f}, {:.1f}): {:.1f} m/s for {:.1f}, aiming at ({:.1f}, {:.1f}), "
            "steer {:.2f}",
            seconds_, at.x, at.y, v, wanted, aim.x, aim.y, steer);
}

void Autopilot::press(float throttle, float brake, float steer, bool shift) {
    Input& in = engine().input();
    in.set_control("throttle", throttle);
    in.set_control("brake", brake);
    in.set_control("steer", steer);
    in.set_control("shift", shift ? 1.0f : 0.0f);
}

void Autopilot::check_arrival(Vec3 from, Vec3 to, float dt) {
    GameObject* t = target.get();
    if (arrived_ || !t) return;
    if (target_moves()) {
        if (ram) return;
        const Rigidbody* rb = t->get_component<Rigidbody>();
        const Vec3 p = t->transform().position();
        const bool resting = rb->velocity().length() < 0.5f && (p - target_start_).length() > 20;
        target_rest_ = resting ? target_rest_ + dt : 0;
        arrived_ = target_rest_ > kTargetParked && (flat(p) - flat(to)).length() < 40;
        return;
    }
    auto* box = t->get_component<BoxCollider>();
    // The step's whole path counts: a fast bike crosses a thin gate between two steps.
    for (int i = 0; i <= 4 && !arrived_; ++i) {
        const Vec3 p = from + (to - from) * (static_cast<float>(i) / 4);
        if (box && box->is_trigger()) {
            const Vec3 local = t->transform().inverse_transform_point(p) - box->center;
            // The bike's own collider reaches about a bike length round its centre, so the
            // trigger may stop it (a zone does) before its centre is inside.
            const float reach = halted() ? 1.5f : 0.5f;
            const Vec3 half = box->size.value() * 0.5f + Vec3{reach, 1.5f, reach};
            arrived_ =
                std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
        } else {
            arrived_ = (flat(p) - flat(t->transform().position())).length() < kStillTarget;
        }
    }
}

Vec2 Autopilot::follow(Vec2 at, float ahead) {
    if (route_.size() < 2) return target_point();
    // Onto the next leg once the bike is past the end of this one.
    while (leg_ + 2 < route_.size()) {
        const Vec2 a = route_[leg_], b = route_[leg_ + 1];
        const Vec2 ab = b - a;
        const float t = dot2(at - a, ab) / std::max(1e-6f, dot2(ab, ab));
        const Vec2 c = route_[leg_ + 2];
        const bool nearer_next = distance_to_segment(at, b, c) < distance_to_segment(at, a, b);
        if (t < 1 && !nearer_next) break;
        ++leg_;
    }
    const Vec2 a = route_[leg_], b = route_[leg_ + 1];
    const Vec2 ab = b - a;
    const float t = std::clamp(dot2(at - a, ab) / std::max(1e-6f, dot2(ab, ab)), 0.0f, 1.0f);
    Vec2 p = a + ab * t;
    float left = ahead;
    for (std::size_t i = leg_ + 1; i < route_.size(); ++i) {
        const float seg = (route_[i] - p).length();
        if (seg >= left) return p + unit(route_[i] - p) * left;
        left -= seg;
        p = route_[i];
    }
    return route_.back();
}

// The fastest the bike may ride now and still slow to each corner ahead in time.
float Autopilot::corner_speed(Vec2 at, float grip, float brake) const {
    float best = 1e9f;
    float along = (route_.size() > leg_ + 1) ? (route_[leg_ + 1] - at).length() : 0;
    for (std::size_t i = leg_ + 1; i + 1 < route_.size() && along < 400; ++i) {
        const Vec2 in = unit(route_[i] - route_[i - 1]), out = unit(route_[i + 1] - route_[i]);
        const float turn = std::acos(std::clamp(dot2(in, out), -1.0f, 1.0f));
        if (turn > 0.15f) {
            const float radius = kCornerRadius * (std::numbers::pi_v<float> / 2) / turn;
            const float v_corner = std::sqrt(kGripUse * grip * kGravity * radius);
            best = std::min(best, std::sqrt(v_corner * v_corner + 2 * kBrakeUse * brake * along));
        }
        along += (route_[i + 1] - route_[i]).length();
    }
    // Where the way ends the next one may turn at once: arrive at a still target no faster than
    // a right angle that far past it can be braked for. (The brakes, with the weight thrown onto
    // the front wheel, pull less than their figure at speed.)
    if (!through && !target_moves()) {
        const float v_turn = std::sqrt(kGripUse * grip * kGravity * kCornerRadius);
        best = std::min(best, std::sqrt(v_turn * v_turn + 2 * kBrakeUse * brake * (along + kRunOut)));
    }
    return best;
}

// The fastest the bike may ride now and still stop behind each car in its way.
float Autopilot::traffic_speed(Vec2 at, float v, float brake) {
    cars_age_ += engine().time().fixed_delta_time();
    if (cars_age_ > 2) {
        cars_.clear();
        for (CarController* c : engine().find_objects_of_type<CarController>()) cars_.push_back(*c);
        cars_age_ = 0;
    }
    const float horizon = v * v / (2 * kBrakeUse * brake) + 30;
    float best = 1e9f;
    for (const auto& ref : cars_) {
        CarController* car = ref.get();
        if (!car || !car->is_active_and_enabled()) continue;
        if (ram && &car->game_object() == target.get()) continue;
        const Vec2 p = flat(car->transform().position());
        if ((p - at).length() > horizon + 10) continue;
        const Rigidbody* rb = car->get_component<Rigidbody>();
        const Vec2 vel = rb ? flat(rb->velocity()) : Vec2{};
        float along = 0;
        Vec2 from = at;
        for (std::size_t i = leg_ + 1; i < route_.size() && along < horizon; ++i) {
            const Vec2 seg = route_[i] - from;
            const float len = seg.length();
            const Vec2 dir = unit(seg);
            const float s = dot2(p - from, dir);
            if (s >= 0 && s <= len && std::abs(dot2(p - from, Vec2{dir.y, -dir.x})) < kLaneClearance) {
                const float gap = along + s - kStandOff;
                const float theirs = std::max(0.0f, dot2(vel, dir));
                best = std::min(best, theirs + std::sqrt(2 * kBrakeUse * brake * std::max(0.0f, gap)));
                break;
            }
            along += len;
            from = route_[i];
        }
    }
    return best;
}

}  // namespace pc
