#pragma once

#include "platform/math.hpp"

#include <array>

namespace pc {

// A 4x4 matrix stored column by column, as OpenGL reads it. Points are columns (M * p).
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    [[nodiscard]] float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    [[nodiscard]] float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }

    [[nodiscard]] static Mat4 identity() { return {}; }
    [[nodiscard]] static Mat4 translation(Vec3 t);
    // Translation * rotation * scale.
    [[nodiscard]] static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    // Left-handed view space (looking down +z) to OpenGL clip space; depth -1..1.
    [[nodiscard]] static Mat4 perspective(float fov_y_deg, float aspect, float near_clip, float far_clip);
    // The inverse of a rigid placement: world to the view of an eye at `eye` turned by `rotation`.
    [[nodiscard]] static Mat4 view(Vec3 eye, Quat rotation);

    [[nodiscard]] Mat4 operator*(const Mat4& o) const;
    [[nodiscard]] Vec3 transform_point(Vec3 p) const;  // with the perspective divide
    [[nodiscard]] Mat4 inverse() const;
};

}  // namespace pc
