/*
 * Supplies the vector, quaternion, colour and scalar arithmetic that the matrix and mesh code
 * builds on. The types are plain values whose operators return new results, so nothing is shared
 * between calls. Vectors turn through Quat's product with a Vec3, and rotations chain through its
 * product with another Quat. Both inverse() and that vector product expect unit quaternions, which
 * normalized() restores after rounding drift.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

// Left-handed, y up, z forward; Euler angles in degrees applied z, then x, then y.
namespace pc {

inline constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;

    [[nodiscard]] constexpr float sqr_length() const { return x * x + y * y + z * z; }
    [[nodiscard]] float length() const { return std::sqrt(sqr_length()); }
    // A length of 1e-5 or less gives the zero vector instead of dividing by almost nothing.
    // look_rotation() relies on this to detect a missing direction.
    [[nodiscard]] Vec3 normalized() const {
        float l = length();
        return l > 1e-5f ? *this / l : Vec3{};
    }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// t is held to 0..1, so the result never runs past either end by extrapolation.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}
inline Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
    Vec3 d = to - from;
    float l = d.length();
    // Returning `to` itself avoids overshoot and lets callers test for arrival with ==. The l == 0
    // test prevents 0 / 0 when max_step is negative.
    return (l <= max_step || l == 0) ? to : from + d / l * max_step;
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    // The axis may have any length above 1e-5; at or below that it normalises to zero and no
    // longer names a direction.
    static Quat angle_axis(float degrees, Vec3 axis);
    // Rotation by z, then x, then y (degrees).
    static Quat euler(float x_deg, float y_deg, float z_deg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    // A zero forward gives the identity. `up` need not be perpendicular to forward, as only its
    // sideways part counts.
    static Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());

    // a * b turns by b first and then by a, so the order matters; euler() multiplies y * x * z to
    // apply z first.
    constexpr Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(Vec3 v) const;
    // Compares components, so q and -q differ here although they turn alike; use angle() to
    // compare rotations.
    constexpr bool operator==(const Quat&) const = default;

    // This is the conjugate, which equals the inverse only at unit length.
    [[nodiscard]] constexpr Quat inverse() const { return {-x, -y, -z, w}; }
    [[nodiscard]] Quat normalized() const;
    // Degrees in 0..360, as z, x, y were applied.
    [[nodiscard]] Vec3 euler_angles() const;
};

constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Angle in degrees between two rotations.
float angle(Quat a, Quat b);
// Normalised linear blend along the shorter arc, t clamped to 0..1.
Quat lerp(Quat a, Quat b, float t);
Quat slerp(Quat a, Quat b, float t);
Quat rotate_towards(Quat from, Quat to, float max_degrees);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

namespace mathf {

constexpr float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
constexpr float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }
// Floor rather than truncation keeps negative input in range: repeat(-30, 360) is 330. Rounding
// can still return `length` itself, which the clamp permits.
inline float repeat(float t, float length) {
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Shortest signed difference between two angles in degrees.
inline float delta_angle(float current, float target) {
    // From 350 to 10 the raw difference -340 repeats to 20. From 10 to 350 it is 340, which
    // becomes -20. Exactly half a turn stays +180.
    float d = repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
inline float lerp_angle(float a, float b, float t) { return a + delta_angle(a, b) * clamp01(t); }
inline float move_towards(float current, float target, float max_delta) {
    return std::abs(target - current) <= max_delta ? target
                                                   : current + std::copysign(max_delta, target - current);
}
// The tolerance grows with the larger value. Its tiny floor lets two zeros pass the strict
// comparison.
inline bool approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-45f * 8);
}

}  // namespace mathf

}  // namespace pc
