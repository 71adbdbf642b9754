#pragma once

#include <btBulletCollisionCommon.h>

namespace pc::bullet {

// The nearest hit so far along a segment, as a fraction of it.
struct RayResult {
    float fraction = 1;
    btVector3 normal{0, 1, 0};
    const btCollisionShape* shape = nullptr;
};

// Meets one shape (a compound's children too) and keeps the hit if it is nearer than `best`.
// A segment that starts inside a box or sphere does not meet it.
void ray_shape(const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& xf,
               const btVector3& from, const btVector3& to, RayResult& best);

// The nearest solid (non-trigger) shape along a segment, `skip` aside.
[[nodiscard]] RayResult nearest_solid(btBroadphaseInterface& broadphase, const btVector3& from,
                                      const btVector3& to, const btCollisionObject* skip);

}  // namespace pc::bullet
