#include "platform/vehicles/wheel_suspension.hpp"

#include "platform/physics.hpp"
#include "platform/rigidbody.hpp"
#include "platform/transform.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {
constexpr float kGravity = 9.81f;
}

GroundContact apply_wheel_springs(Physics& physics, Rigidbody& rb, const Transform& body_frame,
                                  std::span<const Vec3> mounts, Vec3 down, const WheelSprings& springs) {
    GroundContact out;
    if (mounts.empty()) return out;
    const float share = 1.0f / static_cast<float>(mounts.size());
    const float k = rb.mass * kGravity * share / springs.rest_compression;
    const float c = 2 * springs.damping * std::sqrt(k * rb.mass * share);
    Vec3 normals{};
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        Vec3 p = body_frame.transform_point(mounts[i]);
        RaycastHit hit;
        if (!physics.raycast(p, down, springs.ray_length, hit, &rb)) continue;
        float compression = springs.ray_length - hit.distance;
        // How fast the spring is being pressed in: the mount's speed into the surface under it,
        // measured along the ray. Climbing a slope at speed does not press it, however fast
        // the body rises.
        const float facing = std::max(0.3f, -dot(down, hit.normal));
        float pressing = -dot(rb.point_velocity(p), hit.normal) / facing;
        float f = std::max(0.0f, k * compression + c * pressing);
        rb.add_force_at_position(-down * f, p);
        if (i < out.compression.size()) out.compression[i] = compression;
        normals += hit.normal;
        out.grounded = true;
    }
    if (out.grounded) out.normal = normals.normalized();
    return out;
}

}  // namespace pc
