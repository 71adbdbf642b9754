#include "platform/vehicles/motorbike_controller.hpp"

#include "platform/vehicles/rider_pose.hpp"
#include "platform/vehicles/wheel_suspension.hpp"

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/rigidbody.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pc {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kRestCompression = 0.12f;  // metres the springs sink under the bike's weight
constexpr float kSpringDamping = 0.6f;     // of critical
constexpr float kShiftBoost = 1.6f;
constexpr float kRolling = 0.35f;  // m/s² of rolling resistance
constexpr float kWheelBase = 1.4f;
constexpr float kSteerLock = 35 * kDeg2Rad;
constexpr float kGripUse = 0.95f;    // of the tyres' sideways grip that full steering asks for
constexpr float kYawResponse = 8;    // per second
constexpr float kRollGain = 10;      // roll rate per radian of lean error
constexpr float kRollResponse = 15;  // per second
constexpr float kAirPitchGain = 2;
constexpr float kCrashTilt = 70;  // degrees
constexpr float kCrashSeconds = 1.0f;
constexpr float kDownSeconds = 2.0f;
constexpr float kThrowRoll = 7;         // rad/s about the heading, enough to lay the bike over
constexpr float kDownSpinDecay = 4.5f;  // per second: the throw turns it about ninety degrees
constexpr float kSteepFace = 0.6f;      // |normal.y| below this is a wall, not the ground
// Wheelies and stoppies: how hard a pull or a brake lifts a wheel, how far, and how fast.
constexpr float kWheeliePull = 6;             // m/s² of pull before the front lifts
constexpr float kWheelieDegPerPull = 2.5f;    // degrees more per m/s² beyond it
constexpr float kWheelieMax = 28 * kDeg2Rad;  // the rider holds it there, never further
constexpr float kStoppieBrake = 9;            // m/s² of braking before the rear lifts
constexpr float kStoppieDegPerBrake = 2;      // degrees per m/s² beyond it
constexpr float kStoppieMax = 14 * kDeg2Rad;
constexpr float kStoppieSpeed = 5;           // m/s: below this the rear settles
constexpr float kPitchRise = 70 * kDeg2Rad;  // per second, into a wheelie or stoppie
constexpr float kPitchFall = 45 * kDeg2Rad;  // per second, back onto both wheels
constexpr float kPitchGain = 8;              // pitch rate per radian of pitch error
constexpr float kAirPitchControl = 1.8f;     // rad/s the rider's weight tips the bike in the air
constexpr float kLandingAirTime = 0.25f;     // seconds off the ground that make a landing

float pitch_of(Vec3 forward) { return std::asin(std::clamp(forward.y, -1.0f, 1.0f)); }

Vec3 flatten(Vec3 v, Vec3 n) { return (v - n * dot(v, n)).normalized(); }

}  // namespace

float MotorbikeController::throttle() const {
    if (!player_control || down()) return 0;
    return mathf::clamp01(std::max(forward_input, engine().input().control("throttle")));
}

float MotorbikeController::reverse() const {
    if (!player_control || down()) return 0;
    return mathf::clamp01(std::max(reverse_input, engine().input().control("brake")));
}

float MotorbikeController::steering() const {
    if (!player_control || down()) return 0;
    return std::clamp(steer_input + engine().input().control("steer"), -1.0f, 1.0f);
}

bool MotorbikeController::shifting() const {
    return player_control && !down() && (shift_input || engine().input().control("shift") > 0.5f);
}

void MotorbikeController::on_enable() {
    crash_time_ = 0;
    down_time_ = -1;
    pitch_hold_ = 0;
    air_time_ = 0;
    show_rider(true);
    if (Rigidbody* rb = body()) {
        rb->mass = tuning.mass;
        rb->on_collision_enter.connect(*this, [this](const Collision& c) { hit(c); });
    }
}

void MotorbikeController::hit(const Collision& c) {
    if (down() || !is_active_and_enabled() || c.impact < crash_impact || std::abs(c.normal.y) >= kSteepFace)
        return;
    Rigidbody* rb = body();
    if (!rb) return;
    throw_down(*rb, flatten(c.relative_velocity, Vec3::up()), c.relative_velocity);
}

void MotorbikeController::throw_down(Rigidbody& rb, Vec3 heading, Vec3 velocity) {
    if (heading == Vec3{}) heading = flatten(transform().forward(), Vec3::up());
    if (heading != Vec3{}) heading_before_ = heading;
    down_time_ = 0;
    pitch_hold_ = 0;
    thrown_velocity_ = velocity;
    ++crashes_;
    show_rider(false);
    // Over to the side, with a little hop so it does not catch on the wall.
    rb.set_angular_velocity(heading_before_ * kThrowRoll);
    rb.set_velocity(rb.velocity() * 0.3f + Vec3::up() * 2.0f);
}

void MotorbikeController::show_rider(bool on) {
    GameObject* r = rider.get();
    // A posed rider falls off by itself; a plain stand-in just goes.
    if (r && (on || !r->get_component<RiderPose>())) r->set_active(on);
}

float MotorbikeController::rest_compression() { return kRestCompression; }

Rigidbody* MotorbikeController::body() const { return game_object().get_component<Rigidbody>(); }

void MotorbikeController::fixed_update() {
    Rigidbody* rb = body();
    if (!rb) {
        if (!warned_)
            log_warning("motorbike controller on '{}' has no rigidbody to ride", game_object().name());
        warned_ = true;
        return;
    }
    float dt = engine().time().fixed_delta_time();
    rb->mass = tuning.mass;
    speed = rb->velocity().length() * kSpeedFactor;
    suspend(*rb);
    watch_landing(*rb);
    air_time_ = grounded_ ? 0 : air_time_ + dt;
    if (down()) {
        // The throw lays it over; then it comes to rest on its side instead of rolling on.
        rb->set_angular_velocity(rb->angular_velocity() * std::exp(-kDownSpinDecay * dt));
        down_time_ += dt;
        if (down_time_ >= kDownSeconds) get_up(*rb, heading_before_);
        return;
    }
    drive(*rb, dt);
    balance(*rb, dt);
    watch_for_crash(*rb, dt);
    track_moving_parts(dt);
}

void MotorbikeController::suspend(Rigidbody& rb) {
    grounded_ = false;
    ground_normal_ = Vec3::up();
    Physics* physics = engine().service<Physics>();
    if (!physics) return;
    const Vec3 mounts[] = {front_wheel, rear_wheel};
    // The bike's springs push straight up, so leaning does not lift it.
    GroundContact contact =
        apply_wheel_springs(*physics, rb, transform(), mounts, -Vec3::up(),
                            {suspension_length + wheel_radius, kRestCompression, kSpringDamping});
    grounded_ = contact.grounded;
    ground_normal_ = contact.normal;
    compression_ = {contact.compression[0], contact.compression[1]};
}

void MotorbikeController::drive(Rigidbody& rb, float dt) {
    Vec3 heading = flatten(transform().forward(), Vec3::up());
    Vec3 v = rb.velocity();
    forward_speed_ = dot(v, heading);
    accel_ = 0;
    if (!grounded_ || heading == Vec3{}) return;
    Vec3 along = flatten(heading, ground_normal_);
    Vec3 side = cross(ground_normal_, along);
    float vf = dot(v, along);
    float vs = dot(v, side);

    float a = 0;
    float top = std::max(1.0f, tuning.top_speed);
    float thr = throttle(), rev = reverse();
    if (thr > 0 && vf < top) {
        float pull = 1 - (std::max(vf, 0.0f) / top) * (std::max(vf, 0.0f) / top);
        a += tuning.acceleration * thr * (shifting() ? kShiftBoost : 1.0f) * pull;
    }
    if (rev > 0) {
        if (vf > 0.5f)
            a -= std::min(tuning.brake * rev, vf / dt);
        else if (vf > -tuning.reverse_speed)
            a -= tuning.acceleration * 0.5f * rev;
    }
    if (thr == 0 && rev == 0) a -= std::copysign(std::min(kRolling, std::abs(vf) / dt), vf);
    accel_ = a;
    rb.add_force(along * (a * rb.mass));

    // Grip: the tyres cancel sliding up to what friction allows.
    float grip = tuning.grip * kGravity;
    float lateral = std::clamp(-vs / dt, -grip, grip);
    rb.add_force(side * (lateral * rb.mass));
}

void MotorbikeController::balance(Rigidbody& rb, float dt) {
    Vec3 up = Vec3::up();
    Vec3 heading = flatten(transform().forward(), up);
    if (heading == Vec3{}) heading = flatten(transform().up() * -1.0f, up);
    if (heading == Vec3{}) return;
    Vec3 side = cross(up, heading);
    Vec3 w = rb.angular_velocity();
    float w_yaw = dot(w, up), w_roll = dot(w, heading), w_pitch = dot(w, side);

    // Positive w_pitch turns the nose down.
    const float target = grounded_ ? pitch_target(accel_) : 0;
    const float rate = std::abs(target) > std::abs(pitch_hold_) ? kPitchRise : kPitchFall;
    pitch_hold_ += std::clamp(target - pitch_hold_, -rate * dt, rate * dt);
    if (grounded_ && pitch_hold_ != 0) {
        const float ground_pitch = pitch_of(flatten(heading, ground_normal_));
        const float error = ground_pitch + pitch_hold_ - pitch_of(transform().forward());
        const float turn = -error * kPitchGain - w_pitch;
        w_pitch += turn;
        // It pivots on the wheel that stays down, so that wheel keeps its place on the road
        // and the other one lifts, rather than the body turning about its middle.
        const Vec3 pivot = transform().transform_point(pitch_hold_ > 0 ? rear_wheel : front_wheel);
        const Vec3 middle = transform().transform_point(rb.center_of_mass);
        rb.set_velocity(rb.velocity() + up * dot(cross(side * turn, middle - pivot), up));
    }

    float lean_target = 0;
    if (grounded_) {
        float vf = forward_speed_;
        float yaw_target = turn_rate(vf);
        w_yaw += (yaw_target - w_yaw) * std::min(1.0f, kYawResponse * tuning.handling * dt);
        float max_lean = tuning.max_lean * kDeg2Rad;
        lean_target = std::clamp(std::atan(vf * w_yaw / kGravity), -max_lean, max_lean);
    }
    Vec3 wanted_up = up * std::cos(lean_target) + side * std::sin(lean_target);
    Vec3 u = transform().up();
    Vec3 axis = cross(u, wanted_up);
    float s = axis.length();
    float ang = std::atan2(s, dot(u, wanted_up));
    Vec3 err = s > 1e-6f ? axis / s * ang : Vec3{};
    w_roll += (dot(err, heading) * kRollGain - w_roll) * std::min(1.0f, kRollResponse * dt);
    if (!grounded_) {
        // Levelling by itself; the weight back with the throttle lifts the nose, the brake drops it.
        const float tip = reverse() - (shifting() ? throttle() : 0.0f);
        w_pitch +=
            (dot(err, side) * kAirPitchGain + tip * kAirPitchControl - w_pitch) * std::min(1.0f, 3 * dt);
    }
    rb.set_angular_velocity(up * w_yaw + heading * w_roll + side * w_pitch);

    float lean_now = std::atan2(dot(u, side), dot(u, up));
    lean_ = lean_now * kRad2Deg;
}

// Radians the nose is to be held up from the ground (negative: down) for the pull or brake
// `accel` asks for this step: a wheelie needs the weight back, a stoppie speed.
float MotorbikeController::pitch_target(float accel) const {
    if (shifting() && throttle() > 0.5f && accel > kWheeliePull)
        return std::min(kWheelieMax, (accel - kWheeliePull) * kWheelieDegPerPull * kDeg2Rad);
    if (forward_speed_ > kStoppieSpeed && -accel > kStoppieBrake)
        return -std::min(kStoppieMax, (-accel - kStoppieBrake) * kStoppieDegPerBrake * kDeg2Rad);
    return 0;
}

// A bike that comes down nose first, tail first or on its side is thrown; the springs take
// the rest.
void MotorbikeController::watch_landing(Rigidbody& rb) {
    if (!grounded_ || air_time_ < kLandingAirTime || down()) return;
    const Vec3 heading = flatten(transform().forward(), Vec3::up());
    if (heading == Vec3{}) {
        throw_down(rb, heading, rb.velocity());
        return;
    }
    const float pitch =
        (pitch_of(transform().forward()) - pitch_of(flatten(heading, ground_normal_))) * kRad2Deg;
    const Vec3 side = cross(Vec3::up(), heading);
    const float roll = std::atan2(dot(transform().up(), side), dot(transform().up(), Vec3::up())) * kRad2Deg;
    if (std::abs(pitch) > landing_pitch_limit || std::abs(roll) > landing_roll_limit)
        throw_down(rb, heading, rb.velocity());
}

// Yaw rate the rider asks for. Full steering turns as tight as the handlebar lock allows at
// walking pace and as tight as the tyres hold at speed, so a fast bike still corners; part
// steering asks for that part of it, which keeps small corrections gentle at any speed.
float MotorbikeController::turn_rate(float vf) const {
    float speed_abs = std::abs(vf);
    float lock_rate =
        speed_abs * std::tan(std::min(kSteerLock * tuning.handling, 60 * kDeg2Rad)) / kWheelBase;
    float grip_rate = tuning.grip * kGravity * kGripUse / std::max(speed_abs, 1.0f);
    return steering() * std::copysign(std::min(lock_rate, grip_rate), vf);
}

void MotorbikeController::track_moving_parts(float dt) {
    gear_ = virtual_gearbox(tuning, forward_speed_, throttle());
    braking_ = reverse() > 0 && forward_speed_ > 0.5f;
    if (grounded_)
        wheel_spin_ =
            std::fmod(wheel_spin_ + forward_speed_ / wheel_radius * dt, 2 * std::numbers::pi_v<float>);
}

void MotorbikeController::watch_for_crash(Rigidbody& rb, float dt) {
    float tilt = std::acos(std::clamp(dot(transform().up(), Vec3::up()), -1.0f, 1.0f)) * kRad2Deg;
    crash_time_ = tilt > kCrashTilt ? crash_time_ + dt : 0;
    if (crash_time_ < kCrashSeconds) return;
    // Back on the wheels, facing the way the bike lay.
    Vec3 heading = flatten(transform().forward(), Vec3::up());
    if (heading == Vec3{}) heading = flatten(transform().up(), Vec3::up());
    if (heading == Vec3{}) heading = Vec3::forward();
    get_up(rb, heading);
}

void MotorbikeController::get_up(Rigidbody& rb, Vec3 heading) {
    transform().set_rotation(Quat::look_rotation(heading, Vec3::up()));
    transform().set_position(transform().position() + Vec3::up() * 0.8f);
    rb.set_velocity({});
    rb.set_angular_velocity({});
    crash_time_ = 0;
    down_time_ = -1;
    pitch_hold_ = 0;
    air_time_ = 0;
    show_rider(true);
    ++recoveries_;
}

MotorbikeController& add_motorbike(GameObject& object, const MotorbikeTuning& tuning) {
    auto& rb = object.add_component<Rigidbody>();
    rb.mass = tuning.mass;
    rb.collision_detection = CollisionDetection::Continuous;
    rb.center_of_mass = {0, -0.2f, 0};
    auto& box = object.add_component<BoxCollider>();
    box.center = {0, 0.15f, 0};
    box.size = {0.45f, 0.7f, 1.9f};
    box.friction = 0.3f;
    auto& bike = object.add_component<MotorbikeController>();
    bike.tuning = tuning;
    return bike;
}

}  // namespace pc
