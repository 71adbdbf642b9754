/*
 * Converts vectors and quaternions component by component between the two libraries, with small
 * Vec3 helpers beside them.
 */
#pragma once

#include "platform/math.hpp"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <cmath>

namespace pc::bullet {

// Between our math types and Bullet's.
inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 pc_vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Normalized so that rounding drift in Bullet's rotation is not carried into ours.
inline Quat pc_quat(const btQuaternion& q) { return Quat{q.x(), q.y(), q.z(), q.w()}.normalized(); }
inline Vec3 abs3(Vec3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }
inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace pc::bullet
