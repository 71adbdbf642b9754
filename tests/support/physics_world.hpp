#pragma once

#include "backends/bullet/bullet_physics.hpp"
#include "platform/collider.hpp"
#include "platform/rigidbody.hpp"
#include "support/test_world.hpp"

#include <string>
#include <vector>

namespace pc::test {

// Records every collider reported entering a trigger on its object.
class TriggerLog final : public Component {
public:
    std::vector<Ref<Collider>> entries;

private:
    void on_trigger_enter(Collider& other) override { entries.emplace_back(other); }
};

// A TestWorld with a real Bullet world stepped by the engine's fixed clock.
class PhysicsWorld : public TestWorld {
public:
    PhysicsWorld() : physics(engine) {}

    BulletPhysics physics;

    // A static box of `size` centred at `center`.
    GameObject& box(std::string name, Vec3 center, Vec3 size, bool trigger = false) {
        GameObject& g = spawn(std::move(name));
        g.transform().set_position(center);
        auto& c = g.add_component<BoxCollider>();
        c.size = size;
        c.set_trigger(trigger);
        return g;
    }
    // A dynamic box body of `size` at `center`.
    Rigidbody& body(std::string name, Vec3 center, Vec3 size, float mass = 1) {
        GameObject& g = spawn_inactive(std::move(name));
        g.transform().set_position(center);
        g.add_component<BoxCollider>().size = size;
        auto& rb = g.add_component<Rigidbody>();
        rb.mass = mass;
        g.set_active(true);
        return rb;
    }
    // Frames of exactly one physics step each.
    void steps(int n) { step(n, 0.02); }
    // A flat floor whose top is at y = 0.
    GameObject& ground(float half_extent = 500) {
        return box("Ground", {0, -0.5f, 0}, {half_extent * 2, 1, half_extent * 2});
    }
};

}  // namespace pc::test
