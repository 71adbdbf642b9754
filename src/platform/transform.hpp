#pragma once

#include "platform/math.hpp"

#include <cstdint>

namespace pc {

class GameObject;

// Position, rotation and scale relative to the parent; world values are derived on read.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject& game_object() const { return *owner_; }
    [[nodiscard]] Transform* parent() const { return parent_; }

    [[nodiscard]] Vec3 local_position() const { return local_position_; }
    [[nodiscard]] Quat local_rotation() const { return local_rotation_; }
    [[nodiscard]] Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p) {
        local_position_ = p;
        touch();
    }
    void set_local_rotation(Quat q) {
        local_rotation_ = q.normalized();
        touch();
    }
    void set_local_scale(Vec3 s) {
        local_scale_ = s;
        touch();
    }
    [[nodiscard]] Vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
    void set_local_euler_angles(Vec3 deg) { set_local_rotation(Quat::euler(deg)); }

    [[nodiscard]] Vec3 position() const;
    [[nodiscard]] Quat rotation() const;
    [[nodiscard]] Vec3 lossy_scale() const;
    void set_position(Vec3 p);
    void set_rotation(Quat q);
    [[nodiscard]] Vec3 euler_angles() const { return rotation().euler_angles(); }
    void set_euler_angles(Vec3 deg) { set_rotation(Quat::euler(deg)); }

    [[nodiscard]] Vec3 forward() const { return rotation() * Vec3::forward(); }
    [[nodiscard]] Vec3 right() const { return rotation() * Vec3::right(); }
    [[nodiscard]] Vec3 up() const { return rotation() * Vec3::up(); }

    [[nodiscard]] Vec3 transform_point(Vec3 local) const;
    [[nodiscard]] Vec3 inverse_transform_point(Vec3 world) const;
    [[nodiscard]] Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
    [[nodiscard]] Vec3 inverse_transform_direction(Vec3 world) const { return rotation().inverse() * world; }

    void translate(Vec3 world_delta) { set_position(position() + world_delta); }
    // Rotates by Euler degrees about the local axes.
    void rotate(Vec3 euler_deg) { set_local_rotation(local_rotation_ * Quat::euler(euler_deg)); }
    // Rotates by Euler degrees about the world axes.
    void rotate_world(Vec3 euler_deg) { set_rotation(Quat::euler(euler_deg) * rotation()); }
    void look_at(Vec3 world_target, Vec3 up = Vec3::up());

    // Grows whenever this transform's world values may have changed (its own local values,
    // an ancestor's, or its parent), so a watcher can skip recomputing unchanged ones.
    [[nodiscard]] std::uint64_t change_stamp() const;
    // Marks a change that did not go through a setter (a new parent).
    void touch();

    // A watcher of many chains that seldom move (the physics' scenery) marks each transform
    // up them; any later change to a marked transform raises `marked_change_stamp()`, so while
    // that stays where the watcher last saw it, none of its chains can have moved and none
    // needs walking. A mark stays for the transform's life: one no longer watched costs only
    // a needless walk.
    void mark_watched() { watched_ = true; }
    [[nodiscard]] static std::uint64_t marked_change_stamp();

private:
    friend class GameObject;
    friend class Scene;

    GameObject* owner_;
    // The parent object's transform, kept by the objects as they are parented: the walks up a
    // chain (every read of a child's world values) then read transforms only, the fields each
    // needs side by side.
    Transform* parent_ = nullptr;
    std::uint64_t changed_at_ = 0;
    bool watched_ = false;
    Vec3 local_position_{};
    Quat local_rotation_{};
    Vec3 local_scale_ = Vec3::one();
    // The world values as last worked out, and the change stamp they were worked out at: a
    // child is read many times a step (a car's wheels, its body, the physics), and most of
    // the chains above never move. `world()` works them out again if the chain moved since; a
    // root's are its own values, a child's come from its parent's in one walk up the chain.
    struct World {
        const Vec3& position;
        const Quat& rotation;
        const Vec3& scale;
    };
    World world() const;
    mutable Vec3 world_position_{};
    mutable Quat world_rotation_{};
    mutable Vec3 world_scale_ = Vec3::one();
    mutable std::uint64_t world_at_ = ~std::uint64_t{0};
};

}  // namespace pc
