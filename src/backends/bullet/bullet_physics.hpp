#pragma once

#include "platform/collider.hpp"
#include "platform/physics.hpp"
#include "platform/system.hpp"

#include <cstdint>
#include <memory>

namespace pc {

class Engine;

// Bullet's way of making a static mesh ready ahead of its collider (set_mesh_preparer).
[[nodiscard]] MeshPreparer bullet_mesh_preparer();
// How many mesh colliders' trees were built so far, ahead or not.
[[nodiscard]] std::uint64_t bullet_mesh_trees_built();

// The physics world on Bullet. Constructing it installs it in the engine as the Physics
// service and as a System stepped on the fixed clock; existing live colliders and bodies
// are picked up at once. Destroy it before the engine it serves.
class BulletPhysics final : public Physics, public System {
public:
    explicit BulletPhysics(Engine& engine);
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;
    ~BulletPhysics() override;

    [[nodiscard]] Vec3 gravity() const override;
    void set_gravity(Vec3 g) override;
    bool raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit& hit,
                 const Rigidbody* ignore = nullptr) override;
    bool sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance, RaycastHit& hit,
                     const Rigidbody* ignore = nullptr) override;

    void add_collider(Collider& c) override;
    void remove_collider(Collider& c) override;
    void add_rigidbody(Rigidbody& b) override;
    void remove_rigidbody(Rigidbody& b) override;

    void fixed_step(Engine& engine, float dt) override;

    [[nodiscard]] std::uint64_t step_count() const;
    [[nodiscard]] std::size_t static_collider_count() const;
    // How many times a standalone collider's transform chain was walked to see whether it
    // moved: scenery whose chains nothing touched is not walked.
    [[nodiscard]] std::uint64_t scenery_checks() const;

private:
    struct Impl;
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc
