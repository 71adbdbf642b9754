/*
 * Stores local values and derives world values from the parent chain, cached by change stamp.
 * Changes end in `touch`, which draws a fresh number from one shared counter; `world` rebuilds its
 * cache when the largest number along the chain differs from the cached one. World setters convert
 * into the parent's space first. Counters and caches are unsynchronised, and even const reads may
 * write them.
 */
#include "platform/transform.hpp"

#include "platform/game_object.hpp"

#include <algorithm>

namespace pc {

namespace {
// One counter for all transforms: a later change always carries a larger stamp, so the
// largest stamp along the parent chain tells whether anything in the chain moved.
std::uint64_t g_change_counter = 0;
std::uint64_t g_marked_change = 0;
}  // namespace

void Transform::touch() {
    changed_at_ = ++g_change_counter;
    if (watched_) g_marked_change = changed_at_;
}

std::uint64_t Transform::marked_change_stamp() { return g_marked_change; }

std::uint64_t Transform::change_stamp() const {
    std::uint64_t stamp = changed_at_;
    for (const Transform* p = parent(); p; p = p->parent()) stamp = std::max(stamp, p->changed_at_);
    return stamp;
}

Transform::World Transform::world() const {
    const Transform* p = parent();
    // These references point at live fields, so a later change shows through them.
    if (!p) return {local_position_, local_rotation_, local_scale_};
    std::uint64_t stamp = changed_at_;
    for (const Transform* q = p; q; q = q->parent()) stamp = std::max(stamp, q->changed_at_);
    // With own stamp 5 and parent stamp 9, a cache made at 5 is rebuilt and marked 9.
    if (stamp != world_at_) {
        const World up = p->world();
        // Scale, then rotate, then offset: local x 1 under an unrotated parent at x 10 with scale
        // 2 gives 12.
        world_position_ = up.position + up.rotation * scale(up.scale, local_position_);
        world_rotation_ = (up.rotation * local_rotation_).normalized();
        world_scale_ = scale(up.scale, local_scale_);
        world_at_ = stamp;
    }
    return {world_position_, world_rotation_, world_scale_};
}

Vec3 Transform::position() const { return world().position; }

Quat Transform::rotation() const { return world().rotation; }

Vec3 Transform::lossy_scale() const { return world().scale; }

void Transform::set_position(Vec3 p) {
    const Transform* par = parent();
    local_position_ = par ? par->inverse_transform_point(p) : p;
    touch();
}

void Transform::set_rotation(Quat q) {
    const Transform* par = parent();
    local_rotation_ = par ? (par->rotation().inverse() * q).normalized() : q.normalized();
    touch();
}

Vec3 Transform::transform_point(Vec3 local) const {
    const World w = world();
    return w.position + w.rotation * scale(w.scale, local);
}

Vec3 Transform::inverse_transform_point(Vec3 point) const {
    const World w = world();
    Vec3 s = w.scale;
    Vec3 v = w.rotation.inverse() * (point - w.position);
    // An axis scaled to zero cannot be inverted; it yields 0 rather than infinity or NaN.
    auto safe = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}

void Transform::look_at(Vec3 world_target, Vec3 up) {
    Vec3 d = world_target - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation stays.
    if (d.sqr_length() > 1e-12f) set_rotation(Quat::look_rotation(d, up));
}

}  // namespace pc
