#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace pc {

class Rigidbody;

// Triangles for a static mesh collider, in the collider object's local space.
struct TriangleMesh {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
};

// The physics back-end may turn mesh colliders' triangles into its own form ahead of the
// first collider that uses them, on any thread (a scene being shaped on a worker); a collider
// that comes while its mesh is being made waits for it. The caller keeps the meshes alive until
// the call returns. Without a back-end that does, prepare_meshes does nothing.
using MeshPreparer = void (*)(std::span<const std::shared_ptr<const TriangleMesh>> meshes);
void set_mesh_preparer(MeshPreparer preparer);
void prepare_meshes(std::span<const std::shared_ptr<const TriangleMesh>> meshes);
inline void prepare_mesh(std::shared_ptr<const TriangleMesh> mesh) { prepare_meshes({&mesh, 1}); }

enum class ShapeKind { None, Box, Sphere, Capsule, Mesh };

// Axis of a capsule, in the collider object's local space.
enum class Axis { X = 0, Y = 1, Z = 2 };

// What a collider asks the physics back-end to build, in local units before scaling.
struct ColliderShape {
    ShapeKind kind = ShapeKind::None;
    Vec3 center{};
    Vec3 size{};       // box: full extents
    float radius = 0;  // sphere, capsule
    float height = 0;  // capsule: end to end, caps included
    Axis direction = Axis::Y;
    std::shared_ptr<const TriangleMesh> mesh;
    bool operator==(const ColliderShape&) const = default;
};

// Raised by every edit of a collider's shape or trigger setting, on any collider: the physics
// must meet a shape changed by game code on its next step, and compares each collider's shape
// with the one it built only after an edit.
[[nodiscard]] std::uint64_t collider_shape_edits();
void note_collider_shape_edit();

// One setting of a collider's shape: read and written as a plain T, a write noted as an edit.
template <class T>
class ShapeSetting {
public:
    ShapeSetting() = default;
    ShapeSetting(T v) : value_(std::move(v)) {}  // NOLINT(google-explicit-constructor)
    ShapeSetting(const ShapeSetting&) = delete;
    ShapeSetting& operator=(const ShapeSetting&) = delete;
    ShapeSetting& operator=(T v) {
        value_ = std::move(v);
        note_collider_shape_edit();
        return *this;
    }
    operator const T&() const { return value_; }  // NOLINT(google-explicit-constructor)
    [[nodiscard]] const T& value() const { return value_; }
    const T* operator->() const { return &value_; }

private:
    T value_{};
};

// A collision volume. A trigger reports entering colliders instead of blocking them. A
// collider under a Rigidbody (on its object or an ancestor) moves with that body; any other
// collider is static scenery.
class Collider : public Component {
public:
    float friction = 0.6f;
    float bounciness = 0;

    [[nodiscard]] bool is_trigger() const { return is_trigger_; }
    void set_trigger(bool on) {
        if (on != is_trigger_) note_collider_shape_edit();
        is_trigger_ = on;
    }

    [[nodiscard]] virtual ColliderShape shape() const { return {}; }
    // Whether shape() would equal `s`; the physics asks of every collider after an edit, so a
    // mesh's is not copied. A shape of its own keeps its settings in ShapeSetting so edits are seen.
    [[nodiscard]] virtual bool has_shape(const ColliderShape& s) const { return shape() == s; }
    // The nearest live Rigidbody on this object or an ancestor; null for scenery.
    [[nodiscard]] Rigidbody* attached_rigidbody() const;

private:
    void on_enable() final;
    void on_disable() final;

    bool is_trigger_ = false;
};

class BoxCollider final : public Collider {
public:
    ShapeSetting<Vec3> center;
    ShapeSetting<Vec3> size = Vec3::one();
    [[nodiscard]] ColliderShape shape() const override {
        return {.kind = ShapeKind::Box, .center = center, .size = size};
    }
};

class SphereCollider final : public Collider {
public:
    ShapeSetting<Vec3> center;
    ShapeSetting<float> radius = 0.5f;
    [[nodiscard]] ColliderShape shape() const override {
        return {.kind = ShapeKind::Sphere, .center = center, .radius = radius};
    }
};

class CapsuleCollider final : public Collider {
public:
    ShapeSetting<Vec3> center;
    ShapeSetting<float> radius = 0.5f;
    ShapeSetting<float> height = 2.0f;
    ShapeSetting<Axis> direction = Axis::Y;
    [[nodiscard]] ColliderShape shape() const override {
        return {.kind = ShapeKind::Capsule,
                .center = center,
                .radius = radius,
                .height = height,
                .direction = direction};
    }
};

// Static scenery only: a mesh under a moving body is refused with a log line.
class MeshCollider final : public Collider {
public:
    ShapeSetting<std::shared_ptr<const TriangleMesh>> mesh;
    [[nodiscard]] ColliderShape shape() const override { return {.kind = ShapeKind::Mesh, .mesh = mesh}; }
    [[nodiscard]] bool has_shape(const ColliderShape& s) const override {
        return s.kind == ShapeKind::Mesh && s.mesh == mesh.value() && s.center == Vec3{} &&
               s.size == Vec3{} && s.radius == 0 && s.height == 0 && s.direction == Axis::Y;
    }
};

}  // namespace pc
