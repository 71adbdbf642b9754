/*
 * Builds, blends and takes apart quaternion rotations. Angles, axes or a pair of directions go in;
 * euler_angles() leads back to degrees. Since q and -q are the same rotation, angle(), lerp() and
 * slerp() drop or flip the sign of the dot product to take the shorter way round. rotate_towards()
 * measures with angle() and steps with slerp(), which hands nearly equal rotations to lerp().
 */
#include "platform/math.hpp"

namespace pc {

Quat Quat::angle_axis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(float x_deg, float y_deg, float z_deg) {
    return angle_axis(y_deg, Vec3::up()) * angle_axis(x_deg, Vec3::right()) *
           angle_axis(z_deg, Vec3::forward());
}

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqr_length() == 0) return identity();
    Vec3 r = cross(up, f);
    // An up that is zero or parallel to f gives no right vector, so world up stands in, or world
    // right when f itself is nearly vertical.
    if (r.sqr_length() < 1e-12f) r = cross(std::abs(f.y) < 0.99f ? Vec3::up() : Vec3::right(), f);
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Rotation matrix with columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // In each branch s is four times the component set to 0.25f * s. Choosing by the trace or the
    // largest diagonal entry keeps that divisor well away from zero.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
    float l = std::sqrt(dot(*this, *this));
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

Vec3 Quat::euler_angles() const {
    // Entries of the matrix y * x * z give the three angles back.
    Quat q = normalized();
    // Adding 360 to a tiny negative angle can round to exactly 360, which becomes 0 here.
    auto wrap = [](float a) {
        float r = mathf::repeat(a, 360.0f);
        return r >= 360.0f ? 0.0f : r;
    };
    float sinx = std::clamp(2 * (q.w * q.x - q.y * q.z), -1.0f, 1.0f);
    float ex = std::asin(sinx) * kRad2Deg;
    // With x at about 90 or -90 degrees, y and z turn about the same line, so z is reported as 0
    // and y carries the combined turn.
    if (std::abs(sinx) > 0.99999f) {
        float ey = std::atan2(2 * (q.w * q.y - q.x * q.z), 1 - 2 * (q.y * q.y + q.z * q.z)) * kRad2Deg;
        return {wrap(ex), wrap(ey), 0};
    }
    float ey = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y)) * kRad2Deg;
    float ez = std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    return {wrap(ex), wrap(ey), wrap(ez)};
}

float angle(Quat a, Quat b) {
    float d = std::min(std::abs(dot(a.normalized(), b.normalized())), 1.0f);
    // Rotations less than about 0.16 degrees apart count as equal, which makes rotate_towards()
    // snap to its target.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat lerp(Quat a, Quat b, float t) {
    t = mathf::clamp01(t);
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.normalized();
}

Quat slerp(Quat a, Quat b, float t) {
    t = mathf::clamp01(t);
    float d = dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // sin(theta) nears zero here and would spoil the weights below.
    if (d > 0.9995f) return lerp(a, b, t);
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quat rotate_towards(Quat from, Quat to, float max_degrees) {
    float total = angle(from, to);
    if (total == 0) return to;
    // For 90 degrees apart and max_degrees of 30, t is 1/3.
    return slerp(from, to, std::min(1.0f, max_degrees / total));
}

}  // namespace pc
