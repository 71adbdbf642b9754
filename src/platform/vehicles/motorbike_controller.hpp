#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/ref.hpp"
#include "platform/vehicles/motorbike_gearbox.hpp"
#include "platform/vehicles/motorbike_tuning.hpp"

#include <array>

namespace pc {

class GameObject;
class Rigidbody;
struct Collision;

// Rides the Rigidbody on its object as a motorbike: two sprung wheels found by rays, drive
// and brakes along the ground, sideways grip, steering that leans the bike into the turn,
// a balance that keeps it upright, and a get-up after a crash. A hard hit on something upright
// (a wall, a car) throws the bike over and the rider off; about two seconds later the bike is
// back on its wheels facing the way it was riding, with the rider on.
//
// The body pitches too: with the rider's weight back ("shift") under a hard pull the front
// wheel lifts (a wheelie), and hard braking from speed lifts the rear (a stoppie), both
// held to a few tens of degrees so the bike stays rideable. In the air the throttle with the
// weight back raises the nose and the brake drops it; touching down pitched or rolled too far
// from the ground throws the bike down as a hard hit does, while the springs take a level
// landing.
//
// Inputs come from the on-screen controls (the fields below, also set through the follow
// camera) and from the engine's held controls "throttle", "brake", "steer" and "shift";
// they act only while `player_control` is on.
class MotorbikeController final : public Component {
public:
    static constexpr float kSpeedFactor = 2.7f;

    MotorbikeTuning tuning;
    bool player_control = true;
    float forward_input = 0;   // forward throttle, 0..1
    float reverse_input = 0;   // reverse throttle (brake, then reverse), 0..1
    float steer_input = 0;     // -1 left .. 1 right
    bool shift_input = false;  // the rider's weight back: more pull, and the front lifts
    // Body speed in m/s times kSpeedFactor, refreshed every physics step.
    float speed = 0;

    // Wheel mounts on the bike's centre line, local space; rays go down from there.
    Vec3 front_wheel{0, 0, 0.7f};
    Vec3 rear_wheel{0, 0, -0.7f};
    float suspension_length = 0.45f;
    float wheel_radius = 0.33f;
    // Closing speed, m/s, of a hit on a steep face that throws the bike down.
    float crash_impact = 9;
    // Touching down further than these from the ground's pitch, or from upright, is a crash.
    float landing_pitch_limit = 35;  // degrees
    float landing_roll_limit = 50;   // degrees
    // Shown while the rider sits on the bike; while the bike is down it is hidden, unless it
    // poses itself (a RiderPose, which throws the rider off).
    Ref<GameObject> rider;

    [[nodiscard]] bool grounded() const { return grounded_; }
    // Signed speed along the bike's heading, m/s.
    [[nodiscard]] float forward_speed() const { return forward_speed_; }
    // Degrees from upright; positive leans right.
    [[nodiscard]] float lean_angle() const { return lean_; }
    [[nodiscard]] int recoveries() const { return recoveries_; }
    // Thrown down by a hit and not yet back up.
    [[nodiscard]] bool down() const { return down_time_ >= 0; }
    // Gear, revs and load of the engine this step, for the dials and the engine note.
    [[nodiscard]] const GearState& gear_state() const { return gear_; }
    // Radians the wheels have turned, rolling without slip on the ground under them.
    [[nodiscard]] float wheel_spin() const { return wheel_spin_; }
    // True while the brake acts (the brake light is on).
    [[nodiscard]] bool braking() const { return braking_; }
    // Degrees the nose is held up from the ground (a wheelie), negative down (a stoppie).
    [[nodiscard]] float wheelie_angle() const { return pitch_hold_ * kRad2Deg; }
    // Metres the front and rear springs are pressed in; 0 with the wheel off the ground.
    [[nodiscard]] float front_compression() const { return compression_[0]; }
    [[nodiscard]] float rear_compression() const { return compression_[1]; }
    [[nodiscard]] static float rest_compression();
    // How fast, m/s, and which way the bike was going the moment it was last thrown down.
    [[nodiscard]] Vec3 thrown_velocity() const { return thrown_velocity_; }
    [[nodiscard]] int crashes() const { return crashes_; }

    // The controls in effect this step, after merging the sources.
    [[nodiscard]] float throttle() const;
    [[nodiscard]] float reverse() const;
    [[nodiscard]] float steering() const;
    [[nodiscard]] bool shifting() const;

private:
    void on_enable() override;
    void fixed_update() override;

    [[nodiscard]] Rigidbody* body() const;
    void suspend(Rigidbody& rb);
    void drive(Rigidbody& rb, float dt);
    void balance(Rigidbody& rb, float dt);
    [[nodiscard]] float turn_rate(float vf) const;
    void track_moving_parts(float dt);
    void watch_for_crash(Rigidbody& rb, float dt);
    void hit(const Collision& c);
    void throw_down(Rigidbody& rb, Vec3 heading, Vec3 velocity);
    [[nodiscard]] float pitch_target(float accel) const;
    void watch_landing(Rigidbody& rb);
    void get_up(Rigidbody& rb, Vec3 heading);
    void show_rider(bool on);

    bool grounded_ = false;
    Vec3 ground_normal_ = Vec3::up();
    float forward_speed_ = 0;
    float lean_ = 0;
    float crash_time_ = 0;
    float down_time_ = -1;  // seconds since thrown down; negative while riding
    Vec3 heading_before_ = Vec3::forward();
    int recoveries_ = 0;
    GearState gear_;
    float wheel_spin_ = 0;
    bool braking_ = false;
    bool warned_ = false;
    float accel_ = 0;       // m/s² the drive asked for this step
    float pitch_hold_ = 0;  // radians, nose up from the ground
    float air_time_ = 0;
    std::array<float, 2> compression_{};
    Vec3 thrown_velocity_{};
    int crashes_ = 0;
};

// Puts a ready bike on `object`: a continuous-collision Rigidbody, a chassis box and the
// controller with `tuning`.
MotorbikeController& add_motorbike(GameObject& object, const MotorbikeTuning& tuning = {});

}  // namespace pc
