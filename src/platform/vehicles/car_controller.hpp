#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/signal.hpp"

#include <vector>

namespace pc {

class Collider;
class Rigidbody;
struct Collision;

struct CarTuning {
    float mass = 1200;        // kg
    float acceleration = 5;   // m/s²
    float top_speed = 28;     // m/s
    float brake = 9;          // m/s²
    float max_steer = 35;     // degrees of wheel lock
    float wheel_base = 2.6f;  // m
    float grip = 1.0f;        // sideways grip in g
};

// Drives the Rigidbody on its object as a car: four sprung wheels found by rays, engine,
// brakes, steering and sideways grip. Collisions dent the body: an impact figure of at
// least `damage_threshold` lowers `condition` and is announced on `on_collision_damage`
// with the other collider, so a game component can take its share of the blow.
class CarController final : public Component {
public:
    CarTuning tuning;
    float throttle_input = 0;  // 0..1
    float brake_input = 0;     // 0..1
    float steer_input = 0;     // -1 left .. 1 right
    float damage_threshold = 6;
    float impact_scale = 2;  // impact figure per m/s of closing speed
    float condition = 1;     // 1 intact .. 0 wrecked; a wreck loses half its pull

    // Wheel mounts, local space (front left, front right, rear left, rear right).
    Vec3 wheels[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    float suspension_length = 0.4f;
    float wheel_radius = 0.35f;

    Signal<Collider&, float> on_collision_damage;

    void start_engine();
    void stop_engine();
    // Restores the car from any damage.
    void repair();

    [[nodiscard]] bool engine_running() const { return engine_running_; }
    [[nodiscard]] bool grounded() const { return grounded_; }
    [[nodiscard]] float forward_speed() const { return forward_speed_; }
    [[nodiscard]] int hits() const { return hits_; }

private:
    void awake() override;
    void on_enable() override;
    void fixed_update() override;

    [[nodiscard]] Rigidbody* body() const;
    void listen();
    void collided(const Collision& c);
    void suspend(Rigidbody& rb);
    void drive(Rigidbody& rb, float dt);

    bool engine_running_ = false;
    bool grounded_ = false;
    Vec3 ground_normal_ = Vec3::up();
    float forward_speed_ = 0;
    int hits_ = 0;
};

// Puts a ready car on `object`: a Rigidbody, a body box and the controller with `tuning`.
CarController& add_car(GameObject& object, const CarTuning& tuning = {});

}  // namespace pc
