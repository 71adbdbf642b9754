/*
 * Tests boxes against the six planes of a view volume, taken straight from a view-projection
 * matrix. Plane normals point inward.
 */
#include "platform/frustum.hpp"

#include <cmath>

namespace pc {

// Taking absolute values of the matrix gives the smallest axis-aligned box around the transformed
// one: a quarter turn about z takes extents (2, 1, 1) to (1, 2, 1). The bottom row is ignored, so
// the matrix must be affine.
Aabb Aabb::transformed(const Mat4& m) const {
    Vec3 c = center(), e = extents();
    Vec3 nc{m.at(0, 0) * c.x + m.at(0, 1) * c.y + m.at(0, 2) * c.z + m.at(0, 3),
            m.at(1, 0) * c.x + m.at(1, 1) * c.y + m.at(1, 2) * c.z + m.at(1, 3),
            m.at(2, 0) * c.x + m.at(2, 1) * c.y + m.at(2, 2) * c.z + m.at(2, 3)};
    Vec3 ne{std::abs(m.at(0, 0)) * e.x + std::abs(m.at(0, 1)) * e.y + std::abs(m.at(0, 2)) * e.z,
            std::abs(m.at(1, 0)) * e.x + std::abs(m.at(1, 1)) * e.y + std::abs(m.at(1, 2)) * e.z,
            std::abs(m.at(2, 0)) * e.x + std::abs(m.at(2, 1)) * e.y + std::abs(m.at(2, 2)) * e.z};
    return {nc - ne, nc + ne};
}

Frustum Frustum::from_view_projection(const Mat4& vp) {
    auto row = [&](int r) {
        return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)};
    };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    auto set = [&](int i, float s, const std::array<float, 4>& r) {
        // Clip space keeps -w <= x <= w, so row 3 plus or minus another row gives a plane that is
        // non-negative inside.
        float a = r3[0] + s * r[0], b = r3[1] + s * r[1], c = r3[2] + s * r[2], d = r3[3] + s * r[3];
        float len = std::sqrt(a * a + b * b + c * c);
        if (len > 0) a /= len, b /= len, c /= len, d /= len;
        f.planes_[static_cast<std::size_t>(i)] = {{a, b, c}, d};
    };
    set(0, 1, r0);
    set(1, -1, r0);
    set(2, 1, r1);
    set(3, -1, r1);
    set(4, 1, r2);
    set(5, -1, r2);
    return f;
}

// Rejects a box only when it lies wholly behind one plane, so a box outside near a corner may
// still pass.
bool Frustum::intersects(const Aabb& box) const {
    Vec3 c = box.center(), e = box.extents();
    for (const Plane& p : planes_) {
        float r = e.x * std::abs(p.n.x) + e.y * std::abs(p.n.y) + e.z * std::abs(p.n.z);
        if (dot(p.n, c) + p.d < -r) return false;
    }
    return true;
}

}  // namespace pc
