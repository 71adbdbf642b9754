/*
 * Casts a segment against Bullet's world in two stages. The broadphase names candidates whose
 * bounds the segment may cross, NearestSolid filters them, and ray_shape tests each exactly and
 * narrows one shared RayResult. Fractions run from 0 at `from` to 1 at `to`, and a hit replaces
 * the best only when strictly nearer, so candidates may come in any order.
 */
#include "backends/bullet/bullet_rays.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pc::bullet {

// Boxes and spheres are met exactly: Bullet's general ray cast loses precision on the
// large boxes a city floor is made of. Other shapes go through Bullet.
void ray_shape(const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& xf,
               const btVector3& from, const btVector3& to, RayResult& best) {
    switch (shape->getShapeType()) {
        // A child's pose is relative to the compound, hence xf times its own. All children share
        // `best`, and the shape recorded is the child hit, not the compound.
        case COMPOUND_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < c->getNumChildShapes(); ++i)
                ray_shape(obj, c->getChildShape(i), xf * c->getChildTransform(i), from, to, best);
            return;
        }
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            // In box space the faces are axis-aligned, so each axis gives an entry and an exit
            // fraction. With half 1, a.x = -3 and dir.x = 4, they are 0.5 and 1, and the normal is
            // -x.
            btVector3 a = xf.invXform(from), b = xf.invXform(to), dir = b - a;
            float t0 = 0, t1 = 1;
            int axis = -1;
            float sign = 1;
            for (int i = 0; i < 3; ++i) {
                // Nearly parallel to this pair of faces: dividing would blow up, so the segment
                // either lies outside them and misses, or the axis sets no limit.
                if (std::abs(dir[i]) < 1e-12f) {
                    if (a[i] < -half[i] || a[i] > half[i]) return;
                    continue;
                }
                float ta = (-half[i] - a[i]) / dir[i], tb = (half[i] - a[i]) / dir[i];
                float s = -1;
                if (ta > tb) {
                    std::swap(ta, tb);
                    s = 1;
                }
                // The latest entry over the three axes is where the box is met, and its axis gives
                // the normal.
                if (ta > t0) {
                    t0 = ta;
                    axis = i;
                    sign = s;
                }
                // t1 starts at 1, so a box beyond the segment's end fails here too.
                t1 = std::min(t1, tb);
                if (t0 > t1) return;
            }
            if (axis < 0 || t0 >= best.fraction) return;  // starts inside, or farther than the best
            btVector3 n(0, 0, 0);
            n[axis] = sign;
            best = {t0, xf.getBasis() * n, shape};
            return;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape*>(shape)->getRadius();
            btVector3 c = xf.getOrigin(), dir = to - from, m = from - c;
            // Quadratic in t with B as half the usual middle term. For r = 1, m = (-3,0,0), dir =
            // (4,0,0): A = 16, B = -12, C = 8, disc = 16, t = 0.5.
            float A = dir.dot(dir), B = m.dot(dir), C = m.dot(m) - r * r;
            if (C < 0) return;
            float disc = B * B - A * C;
            if (disc < 0) return;
            float t = (-B - std::sqrt(disc)) / A;
            if (t < 0 || t >= best.fraction) return;
            best = {t, (from + dir * t - c).normalized(), shape};
            return;
        }
        default: {
            btTransform rf(btQuaternion::getIdentity(), from), rt(btQuaternion::getIdentity(), to);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            // Starting from the best fraction lets Bullet discard farther hits itself.
            cb.m_closestHitFraction = best.fraction;
            btCollisionWorld::rayTestSingle(rf, rt, const_cast<btCollisionObject*>(obj), shape, xf, cb);
            if (cb.hasHit() && cb.m_closestHitFraction < best.fraction)
                best = {cb.m_closestHitFraction, cb.m_hitNormalWorld, shape};
            return;
        }
    }
}

namespace {

// Meets each solid the broadphase finds along the segment as it is found, keeping the nearest:
// a wheel's ray runs every step, so nothing is gathered into a list first.
struct NearestSolid final : btBroadphaseRayCallback {
    btVector3 from, to;
    const btCollisionObject* skip;
    RayResult best;
    NearestSolid(const btVector3& f, const btVector3& t, const btCollisionObject* s)
        : from(f), to(t), skip(s) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse instead of a division by zero.
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // dir has unit length, so this is the segment's length, the limit of the broadphase's
        // search.
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj != skip && !(obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            ray_shape(obj, obj->getCollisionShape(), obj->getWorldTransform(), from, to, best);
        return true;
    }
};

}  // namespace

RayResult nearest_solid(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
                        const btCollisionObject* skip) {
    NearestSolid nearest(from, to, skip);
    broadphase.rayTest(from, to, nearest);
    return nearest.best;
}

}  // namespace pc::bullet
