#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/signal.hpp"

namespace pc {

class Collider;
class Rigidbody;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class CollisionDetection { Discrete, Continuous };

// One collision that began in the last physics step, seen from one of the two bodies.
struct Collision {
    Collider* collider = nullptr;     // ours
    Collider* other = nullptr;        // theirs
    Rigidbody* other_body = nullptr;  // null for scenery
    Vec3 point{};
    Vec3 normal{};             // from the other towards us
    Vec3 relative_velocity{};  // ours minus theirs, before the step
    float impulse = 0;         // total contact impulse of the step, N·s
    float impact = 0;          // closing speed along the normal, m/s
};

// A simulated body. Its object's transform is the truth for position: moving the transform
// teleports the body and keeps its velocity. Velocity lives here and the physics step
// updates it; forces gather until the next step.
class Rigidbody final : public Component {
public:
    float mass = 1;
    // Each step the velocity becomes v / (1 + drag · dt).
    float drag = 0;
    float angular_drag = 0.05f;
    bool use_gravity = true;
    bool is_kinematic = false;
    CollisionDetection collision_detection = CollisionDetection::Discrete;
    // Offset of the centre of mass in the object's local space.
    Vec3 center_of_mass{};

    // Collisions that begin, once per pair of colliders until they part again.
    Signal<const Collision&> on_collision_enter;

    [[nodiscard]] Vec3 velocity() const { return velocity_; }
    void set_velocity(Vec3 v) { velocity_ = v; }
    // Radians per second, world axes.
    [[nodiscard]] Vec3 angular_velocity() const { return angular_velocity_; }
    void set_angular_velocity(Vec3 w) { angular_velocity_ = w; }

    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    void add_relative_force(Vec3 local_force, ForceMode mode = ForceMode::Force);
    void add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode = ForceMode::Force);
    // Acceleration and VelocityChange count as Force and Impulse here: inertia is the
    // back-end's business.
    void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);

    [[nodiscard]] Vec3 world_center_of_mass() const;
    // Velocity of a world point moving with the body.
    [[nodiscard]] Vec3 point_velocity(Vec3 world_point) const;

    // Back-end side: the forces and torques gathered since the last step, then cleared.
    [[nodiscard]] Vec3 pending_force() const { return force_; }
    [[nodiscard]] Vec3 pending_torque() const { return torque_; }
    void clear_pending() { force_ = torque_ = {}; }

private:
    void on_enable() override;
    void on_disable() override;
    [[nodiscard]] float step_dt() const;

    Vec3 velocity_{};
    Vec3 angular_velocity_{};
    Vec3 force_{};
    Vec3 torque_{};
};

}  // namespace pc
