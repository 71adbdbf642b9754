#pragma once

#include <btBulletCollisionCommon.h>

#include <vector>

namespace pc::bullet {

// Every object whose bounds a segment crosses, from the broadphase.
struct RayCandidates final : btBroadphaseRayCallback {
    std::vector<const btCollisionObject*> found;
    RayCandidates(const btVector3& from, const btVector3& to) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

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
