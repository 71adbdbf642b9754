/*
 * Turns pushes on a body into a force or torque held over one fixed step and sums them in force_
 * and torque_, which stay until clear_pending() or disabling empties them. Relative and off-centre
 * pushes go through add_force, so the conversion by mode and mass lives in one place. Enabling and
 * disabling enter and withdraw the body at the Physics service, when there is one.
 */
#include "platform/rigidbody.hpp"

#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace pc {

void Rigidbody::on_enable() {
    if (auto* p = engine().service<Physics>()) p->add_rigidbody(*this);
}

// A body taken out of the world loses its motion; switched on again it starts at rest.
void Rigidbody::on_disable() {
    if (auto* p = engine().service<Physics>()) p->remove_rigidbody(*this);
    velocity_ = angular_velocity_ = force_ = torque_ = {};
}

float Rigidbody::step_dt() const { return engine().time().fixed_delta_time(); }

// Every mode is gathered as a force over one fixed step, so the back-end applies one sum.
void Rigidbody::add_force(Vec3 force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            force_ += force * mass;
            break;
        case ForceMode::Impulse:
            force_ += force / step_dt();
            break;
        case ForceMode::VelocityChange:
            // Mass and step cancel out again when the force is applied for one step: 3 m/s on mass
            // 2 with a 0.02 s step is stored as 300.
            force_ += force * mass / step_dt();
            break;
    }
}

void Rigidbody::add_relative_force(Vec3 local_force, ForceMode mode) {
    add_force(transform().transform_direction(local_force), mode);
}

void Rigidbody::add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode) {
    Vec3 before = force_;
    add_force(force, mode);
    // The difference is this call's share after the mode conversion, so the lever arm multiplies a
    // true force in every mode.
    Vec3 applied = force_ - before;
    torque_ += cross(world_point - world_center_of_mass(), applied);
}

void Rigidbody::add_torque(Vec3 torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration:
            torque_ += torque;
            break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange:
            torque_ += torque / step_dt();
            break;
    }
}

Vec3 Rigidbody::world_center_of_mass() const { return transform().transform_point(center_of_mass); }

Vec3 Rigidbody::point_velocity(Vec3 world_point) const {
    return velocity_ + cross(angular_velocity_, world_point - world_center_of_mass());
}

}  // namespace pc
