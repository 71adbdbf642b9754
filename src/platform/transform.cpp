#include "platform/transform.hpp"

#include "platform/game_object.hpp"

#include <algorithm>

namespace pc {

namespace {
// One counter for all transforms: a later change always carries a larger stamp, so the
// largest stamp along the parent chain tells whether anything in the chain moved.
std::uint64_t g_change_counter = 0;
}  // namespace

void Transform::touch() { changed_at_ = ++g_change_counter; }

std::uint64_t Transform::change_stamp() const {
    std::uint64_t stamp = changed_at_;
    for (const Transform* p = parent(); p; p = p->parent()) stamp = std::max(stamp, p->changed_at_);
    return stamp;
}

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::refresh_world() const {
    const Transform* p = parent();
    const std::uint64_t stamp = change_stamp();
    if (stamp == world_at_) return;
    world_position_ = p->transform_point(local_position_);
    world_rotation_ = (p->rotation() * local_rotation_).normalized();
    world_scale_ = scale(p->lossy_scale(), local_scale_);
    world_at_ = stamp;
}

Vec3 Transform::position() const {
    if (!parent()) return local_position_;
    refresh_world();
    return world_position_;
}

Quat Transform::rotation() const {
    if (!parent()) return local_rotation_;
    refresh_world();
    return world_rotation_;
}

Vec3 Transform::lossy_scale() const {
    if (!parent()) return local_scale_;
    refresh_world();
    return world_scale_;
}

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
    return position() + rotation() * scale(lossy_scale(), local);
}

Vec3 Transform::inverse_transform_point(Vec3 world) const {
    Vec3 s = lossy_scale();
    Vec3 v = rotation().inverse() * (world - position());
    auto safe = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}

void Transform::look_at(Vec3 world_target, Vec3 up) {
    Vec3 d = world_target - position();
    if (d.sqr_length() > 1e-12f) set_rotation(Quat::look_rotation(d, up));
}

}  // namespace pc
