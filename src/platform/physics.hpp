#pragma once

#include "platform/math.hpp"

namespace pc {

class Collider;
class Rigidbody;

struct RaycastHit {
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
    Collider* collider = nullptr;
};

// The physics world as an engine service (`engine.service<Physics>()`). It steps on the fixed
// clock of the engine, so nothing moves while the time scale is 0. Colliders and bodies
// register themselves while they are active and enabled.
class Physics {
public:
    virtual ~Physics() = default;

    [[nodiscard]] virtual Vec3 gravity() const = 0;
    virtual void set_gravity(Vec3 g) = 0;

    // Nearest solid (non-trigger) collider along the ray; `ignore` skips one body's colliders.
    virtual bool raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit& hit,
                         const Rigidbody* ignore = nullptr) = 0;
    // The same for a sphere swept along the ray.
    virtual bool sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance, RaycastHit& hit,
                             const Rigidbody* ignore = nullptr) = 0;

    // Called by the components themselves.
    virtual void add_collider(Collider& c) = 0;
    virtual void remove_collider(Collider& c) = 0;
    virtual void add_rigidbody(Rigidbody& b) = 0;
    virtual void remove_rigidbody(Rigidbody& b) = 0;
};

}  // namespace pc
