/*
 * Simulates a car by applying forces to the Rigidbody on its object. Each fixed step probes the
 * ground through the wheel springs, then uses the resulting contact and normal for engine, brakes,
 * grip and steering, so suspend must run before drive. Collisions arrive through a signal and
 * lower condition, which lowers the top speed drive allows.
 */
#include "platform/vehicles/car_controller.hpp"

#include "platform/vehicles/wheel_suspension.hpp"

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/rigidbody.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kRestCompression = 0.1f;
constexpr float kSpringDamping = 0.5f;
constexpr float kRolling = 0.3f;
constexpr float kYawResponse = 6;
constexpr float kDamagePerImpact = 1.0f / 200;  // condition lost per point of impact

Vec3 flatten(Vec3 v, Vec3 n) { return (v - n * dot(v, n)).normalized(); }

}  // namespace

Rigidbody* CarController::body() const { return game_object().get_component<Rigidbody>(); }

void CarController::awake() { listen(); }

void CarController::on_enable() { listen(); }

void CarController::listen() {
    if (Rigidbody* rb = body())
        rb->on_collision_enter.connect(*this, [this](const Collision& c) { collided(c); });
}

void CarController::start_engine() { engine_running_ = true; }
void CarController::stop_engine() { engine_running_ = false; }

void CarController::repair() {
    condition = 1;
    hits_ = 0;
}

void CarController::collided(const Collision& c) {
    if (!c.other) return;
    float impact = c.impact * impact_scale;
    // The negated >= also turns away a NaN impact. With the defaults, a c.impact of 10 becomes 20
    // and costs 0.1 of condition.
    if (!(impact >= damage_threshold)) return;
    condition = std::max(0.0f, condition - impact * kDamagePerImpact);
    ++hits_;
    on_collision_damage.emit(*c.other, impact);
}

void CarController::fixed_update() {
    Rigidbody* rb = body();
    if (!rb) return;
    // Covers a Rigidbody that was added or replaced after awake and on_enable ran.
    if (!rb->on_collision_enter.connected(*this)) listen();
    rb->mass = tuning.mass;
    float dt = engine().time().fixed_delta_time();
    suspend(*rb);
    drive(*rb, dt);
}

void CarController::suspend(Rigidbody& rb) {
    grounded_ = false;
    ground_normal_ = Vec3::up();
    Physics* physics = engine().service<Physics>();
    if (!physics) return;
    GroundContact contact =
        apply_wheel_springs(*physics, rb, transform(), wheels, -transform().up(),
                            {suspension_length + wheel_radius, kRestCompression, kSpringDamping});
    grounded_ = contact.grounded;
    ground_normal_ = contact.normal;
}

void CarController::drive(Rigidbody& rb, float dt) {
    Vec3 heading = flatten(transform().forward(), ground_normal_);
    Vec3 v = rb.velocity();
    // Set before the airborne return, so readers such as AiDriver get a current speed in the air
    // too.
    forward_speed_ = dot(v, heading);
    if (!grounded_ || heading == Vec3{}) return;
    Vec3 side = cross(ground_normal_, heading);
    float vf = forward_speed_;
    // Condition 0 halves the top speed. Pull fades linearly towards it: at 14 of 28 m/s, full
    // throttle gives 2.5 m/s².
    float top = std::max(1.0f, tuning.top_speed) * (0.5f + 0.5f * condition);
    float thr = engine_running_ ? mathf::clamp01(throttle_input) : 0;
    float brk = mathf::clamp01(brake_input);
    float a = 0;
    if (thr > 0 && vf < top) a += tuning.acceleration * thr * (1 - std::max(vf, 0.0f) / top);
    // The cap of |vf| / dt lets the brake stop the car within a step but not push it backwards.
    if (brk > 0) a -= std::copysign(std::min(tuning.brake * brk, std::abs(vf) / dt), vf);
    if (thr == 0 && brk == 0) a -= std::copysign(std::min(kRolling, std::abs(vf) / dt), vf);
    rb.add_force(heading * (a * rb.mass));

    float grip = tuning.grip * kGravity;
    // Cancels sideways slip within one step as far as grip allows: at a 0.02 s step, 0.1 m/s needs
    // 5 m/s² and goes, while 1 m/s needs 50, gets 9.81 and slides on.
    rb.add_force(side * (std::clamp(-dot(v, side) / dt, -grip, grip) * rb.mass));

    float steer = std::clamp(steer_input, -1.0f, 1.0f) * tuning.max_steer * kDeg2Rad;
    float yaw_target = vf * std::tan(steer) / std::max(0.5f, tuning.wheel_base);
    // Keeps the turn within the tyres' grip: at 10 m/s, full lock asks for about 2.7 rad/s but
    // gets 0.93.
    float limit = grip * 0.95f / std::max(std::abs(vf), 1.0f);
    yaw_target = std::clamp(yaw_target, -limit, limit);
    Vec3 w = rb.angular_velocity();
    float w_yaw = dot(w, ground_normal_);
    w_yaw += (yaw_target - w_yaw) * std::min(1.0f, kYawResponse * dt);
    // Replaces only the spin about the ground normal, leaving the body's pitch and roll as they
    // were.
    rb.set_angular_velocity(w - ground_normal_ * dot(w, ground_normal_) + ground_normal_ * w_yaw);
}

CarController& add_car(GameObject& object, const CarTuning& tuning) {
    auto& rb = object.add_component<Rigidbody>();
    rb.mass = tuning.mass;
    rb.center_of_mass = {0, -0.3f, 0};
    rb.collision_detection = CollisionDetection::Continuous;
    rb.angular_drag = 0.5f;
    auto& box = object.add_component<BoxCollider>();
    box.center = {0, 0.35f, 0};
    box.size = {1.8f, 1.2f, 4.2f};
    box.friction = 0.4f;
    auto& car = object.add_component<CarController>();
    car.tuning = tuning;
    // The engine is still off here; it must be started before the throttle works.
    return car;
}

}  // namespace pc
