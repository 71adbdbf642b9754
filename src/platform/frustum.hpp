#pragma once

#include "platform/matrix.hpp"

#include <array>

namespace pc {

// An axis-aligned box in world space.
struct Aabb {
    Vec3 min, max;
    [[nodiscard]] Vec3 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] Vec3 extents() const { return (max - min) * 0.5f; }
    // The box that holds this one after the matrix is applied.
    [[nodiscard]] Aabb transformed(const Mat4& m) const;
};

// The six planes of a view volume, for throwing away what the camera cannot see.
class Frustum {
public:
    // From a combined projection * view matrix.
    [[nodiscard]] static Frustum from_view_projection(const Mat4& vp);
    // True unless the box lies wholly outside one plane (boxes near a corner may pass).
    [[nodiscard]] bool intersects(const Aabb& box) const;

private:
    struct Plane {
        Vec3 n;
        float d = 0;
    };
    std::array<Plane, 6> planes_{};
};

}  // namespace pc
