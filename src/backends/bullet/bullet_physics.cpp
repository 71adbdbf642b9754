#include "backends/bullet/bullet_physics.hpp"

#include "backends/bullet/bullet_convert.hpp"
#include "backends/bullet/bullet_rays.hpp"
#include "backends/bullet/bullet_shapes.hpp"

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/rigidbody.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pc {

using namespace bullet;

namespace {

constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kAll = btBroadphaseProxy::AllFilter;
// Bodies never pair with triggers in the broadphase; triggers are queried after each step.
constexpr int kDynamicMask = kAll & ~kTriggerGroup;
constexpr int kStaticMask = kAll & ~kStaticGroup & ~kTriggerGroup;
constexpr int kTriggerMask = kDynamicGroup;
// Scenery cannot push a kinematic body, and the two report no contact, so they never pair.
constexpr int kKinematicMask = kDynamicMask & ~kStaticGroup;

// A touching contact; Bullet keeps points a little apart before they meet.
constexpr float kTouchDistance = 0.01f;
// How far a swept body is let into what it hit, so that a contact forms.
constexpr float kCcdOvershoot = 0.02f;

// Stored as a collision object's user index to tell what its user pointer is: a ColliderRec or a
// BodyRec. child_of casts by it, so index and pointer must be set together.
enum class Owner { Collider = 1, Body = 2 };

}  // namespace

struct BulletPhysics::Impl {
    struct BodyRec;

    struct ColliderRec {
        std::uint64_t id = 0;
        Collider* collider = nullptr;
        Ref<Collider> ref;
        ColliderShape shape;
        Vec3 scale{};
        bool trigger = false;
        std::unique_ptr<btCollisionShape> bt_shape;
        std::unique_ptr<btStridingMeshInterface> mesh_data;
        std::unique_ptr<btCollisionObject> object;  // scenery and triggers
        Vec3 position{};
        Quat rotation{};
        std::uint64_t stamp = ~std::uint64_t{0};  // transform stamp last synced
        BodyRec* body = nullptr;                  // part of that body's compound
        btTransform local = btTransform::getIdentity();
    };

    struct BodyRec {
        Rigidbody* rb = nullptr;
        Ref<Rigidbody> ref;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> body;
        std::vector<ColliderRec*> children;
        bool in_world = false;
        float built_mass = -1;
        bool built_kinematic = false;
        bool built_continuous = false;
        Vec3 built_com{};
        Vec3 built_scale{};
        Vec3 last_position{};
        Quat last_rotation{};
        std::uint64_t stamp = ~std::uint64_t{0};  // of its transform, when last synced
        // Its bounds as last met with the triggers; kept while a kinematic body is not moved.
        btVector3 bounds_lo{0, 0, 0}, bounds_hi{0, 0, 0};
        bool bounds_kept = false;
        // Pose and velocity just before the simulation step: the start of the swept path, and the
        // speed for collision reports, since the solver changes the body's own.
        btTransform pre = btTransform::getIdentity();
        Vec3 pre_velocity{};
        btVector3 centre{0, 0, 0};  // of the compound's bounds, body space
        float inner_radius = 0;     // half the bounds' thinnest extent
        bool warned_mass = false;
    };

    // Queued events hold Refs rather than pointers, as an earlier handler may remove a collider
    // before its turn comes.
    struct TriggerEntry {
        Ref<Collider> trigger, other;
    };
    // One entry stands for all contact points of a collider pair. `a` has the lower id, and
    // `normal` points from b towards a.
    struct CollisionEntry {
        Ref<Collider> a, b;
        Ref<Rigidbody> body_a, body_b;
        Vec3 point, normal, velocity_a, velocity_b;
        float impulse = 0;
    };

    // Bullet's default pools hold 4,096 contact manifolds and as many collision algorithms,
    // 4 MiB made at start whatever the scene. A scene has a few hundred touching pairs at most
    // at once, and past its pool Bullet takes more from the heap, so a small pool only saves.
    static btDefaultCollisionConstructionInfo pool_sizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    Engine& engine;
    btDefaultCollisionConfiguration config{pool_sizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unordered_map<const Collider*, std::unique_ptr<ColliderRec>> colliders;
    std::unordered_map<const Rigidbody*, std::unique_ptr<BodyRec>> bodies;
    // Triggers are few and stand apart from the scenery: bodies are met with them directly
    // rather than through the broadphase, which holds a whole city.
    std::vector<ColliderRec*> trigger_recs;
    // Every collider, walked each step: a vector is read far faster than the map's nodes.
    // Remade after colliders come or go.
    std::vector<ColliderRec*> all_recs;
    bool all_recs_stale = false;
    // Every body, in the map's own order (the order they are stepped in), walked five times a
    // step; remade after bodies come or go.
    std::vector<BodyRec*> body_list;
    bool body_list_stale = false;
    std::vector<ColliderRec*> turned;  // scratch for pre_step
    // The marked-change stamp the scenery was last walked at, and whether a collider was
    // placed since (its chain is not marked until walked).
    std::uint64_t scenery_seen = ~std::uint64_t{0};
    bool scenery_placed = false;
    // The count of shape edits the colliders' shapes were last compared at.
    std::uint64_t shapes_seen = ~std::uint64_t{0};
    std::uint64_t scenery_checks = 0;
    std::uint64_t next_id = 1;
    std::uint64_t steps = 0;
    std::set<std::pair<std::uint64_t, std::uint64_t>> trigger_pairs;
    std::map<std::pair<std::uint64_t, std::uint64_t>, CollisionEntry> contact_pairs;

    explicit Impl(Engine& e) : engine(e) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Scenery sleeps and its bounds are refreshed only when it moves: a city of
        // boxes would otherwise be re-bounded every step.
        world.setForceUpdateAllAabbs(false);
    }

    // The records are destroyed before the world, being declared after it, so the world must let
    // go of their objects here.
    ~Impl() {
        for (auto& [_, b] : bodies)
            if (b->in_world) world.removeRigidBody(b->body.get());
        for (auto& [_, c] : colliders)
            if (c->object) world.removeCollisionObject(c->object.get());
    }

    // ---- shapes

    std::unique_ptr<btCollisionShape> build_shape(ColliderRec& rec, bool for_body) {
        auto out = bullet::build_shape(rec.shape, rec.scale, for_body, rec.collider->game_object().name(),
                                       rec.mesh_data);
        // Scenery and compound children alike lead back to their record through the shape; raycast
        // and child_of depend on it.
        if (out) out->setUserPointer(&rec);
        return out;
    }

    // World pose of the shape itself: the collider's pose with its centre offset applied.
    static btTransform shape_pose(const Collider& c, const ColliderShape& s, Vec3 k) {
        const Transform& t = c.transform();
        Quat r = t.rotation();
        // The offset is scaled, then rotated: centre (1,0,0) under scale (2,1,1) lies 2 units
        // along the rotated x axis. The transform holds no scale, so the shape itself is built
        // with it.
        Vec3 p = t.position() + r * scale(s.center, k);
        return btTransform(bt(r), bt(p));
    }

    // ---- scenery and triggers

    void place_standalone(ColliderRec& rec) {
        const Collider& c = *rec.collider;
        rec.shape = c.shape();
        rec.scale = c.transform().lossy_scale();
        rec.position = c.transform().position();
        rec.rotation = c.transform().rotation();
        rec.trigger = c.is_trigger();
        // Its chain is marked on the next step's walk, not now: a body's collider is placed
        // here for a moment while the body is being switched on, and a mark left on the
        // body's chain would have the scenery walked every step it moves.
        scenery_placed = true;
        std::erase(trigger_recs, &rec);
        if (rec.object) world.removeCollisionObject(rec.object.get());
        rec.object.reset();
        rec.bt_shape = build_shape(rec, false);
        if (!rec.bt_shape) return;
        rec.object = std::make_unique<btCollisionObject>();
        rec.object->setCollisionShape(rec.bt_shape.get());
        rec.object->setWorldTransform(shape_pose(c, rec.shape, rec.scale));
        rec.object->setUserPointer(&rec);
        rec.object->setUserIndex(static_cast<int>(Owner::Collider));
        rec.object->setFriction(c.friction);
        rec.object->setActivationState(ISLAND_SLEEPING);
        rec.object->setRestitution(c.bounciness);
        if (rec.trigger) {
            rec.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                          btCollisionObject::CF_STATIC_OBJECT);
            world.addCollisionObject(rec.object.get(), kTriggerGroup, kTriggerMask);
            trigger_recs.push_back(&rec);
        } else {
            rec.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            world.addCollisionObject(rec.object.get(), kStaticGroup, kStaticMask);
        }
    }

    // Marks the chain a standalone collider hangs from, so that a change anywhere up it
    // raises the marked-change stamp and the scenery is walked again.
    static void watch_chain(const Collider& c) {
        for (GameObject* o = &c.game_object(); o; o = o->parent()) o->transform().mark_watched();
    }

    // `chains_may_have_moved` is false while no marked transform changed since the last check.
    void sync_standalone(ColliderRec& rec, bool chains_may_have_moved) {
        const Collider& c = *rec.collider;
        bool shape_same = c.has_shape(rec.shape) && c.is_trigger() == rec.trigger;
        if (shape_same && !chains_may_have_moved) return;
        const Transform& t = c.transform();
        std::uint64_t stamp = t.change_stamp();
        ++scenery_checks;
        // Scenery rarely moves: an unchanged stamp and shape need no world values at all.
        if (shape_same && stamp == rec.stamp) return;
        // The chain may be a new one (the object or an ancestor was moved under another).
        if (stamp != rec.stamp) watch_chain(c);
        rec.stamp = stamp;
        Vec3 k = t.lossy_scale();
        if (!shape_same || !(k == rec.scale)) {
            place_standalone(rec);
            return;
        }
        Vec3 p = t.position();
        Quat r = t.rotation();
        if (p == rec.position && r == rec.rotation) return;
        rec.position = p;
        rec.rotation = r;
        if (!rec.object) return;
        rec.object->setWorldTransform(shape_pose(c, rec.shape, rec.scale));
        world.updateSingleAabb(rec.object.get());
    }

    // ---- bodies

    void home(ColliderRec& rec) {
        Rigidbody* rb = rec.collider->is_trigger() ? nullptr : rec.collider->attached_rigidbody();
        auto it = rb ? bodies.find(rb) : bodies.end();
        if (it != bodies.end()) {
            rec.body = it->second.get();
            rec.body->children.push_back(&rec);
            rebuild_body(*rec.body);
        } else {
            place_standalone(rec);
        }
    }

    void unhome(ColliderRec& rec) {
        if (rec.body) {
            BodyRec* b = std::exchange(rec.body, nullptr);
            std::erase(b->children, &rec);
            rebuild_body(*b);
        }
        std::erase(trigger_recs, &rec);
        if (rec.object) world.removeCollisionObject(rec.object.get());
        rec.object.reset();
        rec.bt_shape.reset();
        rec.mesh_data.reset();
    }

    // Local pose of a child relative to the body's centre of mass, and its scale.
    static btTransform child_local(const BodyRec& b, const ColliderRec& rec) {
        const Transform& bt_ = b.rb->transform();
        Quat br = bt_.rotation();
        Quat inv = br.inverse();
        Vec3 com = scale(b.rb->center_of_mass, bt_.lossy_scale());
        btTransform world_child = shape_pose(*rec.collider, rec.shape, rec.scale);
        // Undoes the body's pose, then shifts to its centre of mass: for an unrotated body at
        // (10,0,0) with centre of mass (0,1,0), a shape at (10,3,0) gets (0,2,0).
        Vec3 rel = inv * (pc_vec(world_child.getOrigin()) - bt_.position()) - com;
        Quat rot = inv * pc_quat(world_child.getRotation());
        return btTransform(bt(rot), bt(rel));
    }

    // Bullet places a body by its centre of mass, the engine by its transform. A body at (0,5,0),
    // unrotated, with centre of mass (0,1,0) is given to Bullet at (0,6,0); post_step_body takes
    // the offset off again.
    btTransform body_pose(const BodyRec& b) const {
        const Transform& t = b.rb->transform();
        Vec3 com = scale(b.rb->center_of_mass, t.lossy_scale());
        return btTransform(bt(t.rotation()), bt(t.position() + t.rotation() * com));
    }

    void rebuild_body(BodyRec& b) {
        if (b.in_world) world.removeRigidBody(b.body.get());
        b.in_world = false;
        b.bounds_kept = false;
        auto compound = std::make_unique<btCompoundShape>();
        for (ColliderRec* rec : b.children) {
            rec->shape = rec->collider->shape();
            rec->scale = rec->collider->transform().lossy_scale();
            rec->bt_shape = build_shape(*rec, true);
            if (!rec->bt_shape) continue;
            rec->local = child_local(b, *rec);
            compound->addChildShape(rec->local, rec->bt_shape.get());
        }
        Rigidbody& rb = *b.rb;
        float mass = rb.mass;
        if (!(mass > 0) || !std::isfinite(mass)) {
            if (!b.warned_mass)
                log_warning("rigidbody on '{}' has mass {}; using 1", rb.game_object().name(), mass);
            b.warned_mass = true;
            mass = 1;
        } else {
            b.warned_mass = false;
        }
        btVector3 inertia(0, 0, 0);
        if (compound->getNumChildShapes() > 0 && !rb.is_kinematic)
            compound->calculateLocalInertia(mass, inertia);
        if (!b.body) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(&b);
            b.body->setUserIndex(static_cast<int>(Owner::Body));
            b.body->setActivationState(DISABLE_DEACTIVATION);
            b.body->setWorldTransform(body_pose(b));
        } else {
            b.body->setCollisionShape(compound.get());
        }
        b.compound = std::move(compound);
        b.body->setDamping(0, 0);  // drag is applied in our own form before each step
        if (rb.is_kinematic) {
            b.body->setMassProps(0, btVector3(0, 0, 0));
            b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            b.body->setMassProps(mass, inertia);
            b.body->setCollisionFlags(b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        b.body->updateInertiaTensor();
        if (!b.children.empty()) {
            float f = b.children.front()->collider->friction;
            b.body->setFriction(f);
            b.body->setRestitution(b.children.front()->collider->bounciness);
        }
        set_ccd(b);
        b.built_mass = rb.mass;
        b.built_kinematic = rb.is_kinematic;
        b.built_continuous = rb.collision_detection == CollisionDetection::Continuous;
        b.built_com = rb.center_of_mass;
        b.built_scale = rb.transform().lossy_scale();
        if (b.compound->getNumChildShapes() > 0) {
            world.addRigidBody(b.body.get(), kDynamicGroup, rb.is_kinematic ? kKinematicMask : kDynamicMask);
            b.in_world = true;
        }
    }

    // Bullet clamps only single convex shapes, and ours are compounds: the clamp is ours.
    void set_ccd(BodyRec& b) {
        // Zero turns Bullet's own motion clamping off.
        b.body->setCcdMotionThreshold(0);
        // Zero also marks a body without shapes: continuous() and the trigger sweep skip it.
        b.inner_radius = 0;
        if (b.compound->getNumChildShapes() == 0) return;
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = (hi - lo) * 0.5f;
        b.centre = (lo + hi) * 0.5f;
        // The floor of 0.01 keeps a flat shape's radius above zero.
        b.inner_radius = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
    }

    [[nodiscard]] static bool continuous(const BodyRec& b) {
        return b.inner_radius > 0 && b.in_world &&
               b.rb->collision_detection == CollisionDetection::Continuous;
    }

    // A fast body whose path this step runs into a surface stops just inside it, its
    // velocity kept, so that the next step's contact takes the blow. The path is that of
    // the body's centre, so a thin wall cannot slip between two steps.
    void clamp_motion(BodyRec& b) {
        if (!continuous(b)) return;
        btTransform post = b.body->getWorldTransform();
        btVector3 from = b.pre * b.centre, to = post * b.centre;
        btVector3 motion = to - from;
        float len = motion.length();
        // As the radius is at least 0.01, this also returns for a body at rest, before the
        // division by len.
        if (len < b.inner_radius * 0.5f) return;  // discrete contact handles this
        btVector3 dir = motion / len;
        float reach = len + b.inner_radius;
        RayResult hit = nearest_solid(broadphase, from, from + dir * reach, b.body.get());
        if (!hit.shape) return;
        // Radius 0.5 and a motion of 2 give a reach of 2.5. A hit at fraction 0.6 is 1.5 away, so
        // the centre may travel 1.5 - 0.5 + 0.02 = 1.02.
        float travel = hit.fraction * reach - b.inner_radius + kCcdOvershoot;
        if (travel >= len) return;
        travel = std::max(0.0f, travel);
        btTransform stop = post;
        // Taking `motion` off puts the centre back at `from`; the step's rotation is kept.
        stop.setOrigin(post.getOrigin() - motion + dir * travel);
        b.body->setWorldTransform(stop);
        b.body->setInterpolationWorldTransform(stop);
        world.updateSingleAabb(b.body.get());
        // After a head-on stop the centre is 0.02 nearer than the radius, so the next travel comes
        // out as 0 and lands here.
        if (travel < kCcdOvershoot) {
            // Held at the same surface twice running: the contact did not stop it, so we do.
            btVector3 v = b.body->getLinearVelocity();
            float into = v.dot(hit.normal);
            // Removes only the part going into the surface: (3,-4,0) against normal (0,1,0)
            // becomes (3,0,0), and sliding goes on.
            if (into < 0) b.body->setLinearVelocity(v - hit.normal * into);
        }
    }

    // `chain_changed`: whether anything up the body's own chain changed since it was last
    // synced; a collider on the body's object keeps its scale while that is unchanged.
    bool body_shape_changed(BodyRec& b, bool shapes_may_differ, bool chain_changed) {
        const Rigidbody& rb = *b.rb;
        bool same_mass = rb.mass == b.built_mass || (std::isnan(rb.mass) && std::isnan(b.built_mass));
        if (!same_mass || rb.is_kinematic != b.built_kinematic || !(rb.center_of_mass == b.built_com) ||
            (rb.collision_detection == CollisionDetection::Continuous) != b.built_continuous)
            return true;
        for (ColliderRec* rec : b.children) {
            if (shapes_may_differ && (!rec->collider->has_shape(rec->shape) || rec->collider->is_trigger()))
                return true;
            if (!chain_changed && &rec->collider->game_object() == &rb.game_object()) continue;
            if (!(rec->collider->transform().lossy_scale() == rec->scale)) return true;
        }
        return false;
    }

    void pre_step(float dt) {
        const std::uint64_t edits = collider_shape_edits();
        const bool shapes_may_differ = edits != shapes_seen;
        shapes_seen = edits;
        // Colliders of a body that turned into triggers change home.
        turned.clear();
        if (shapes_may_differ)
            for (BodyRec* b : body_list)
                for (ColliderRec* rec : b->children)
                    if (rec->collider->is_trigger()) turned.push_back(rec);
        for (ColliderRec* rec : turned) {
            unhome(*rec);
            home(*rec);
        }
        if (all_recs_stale) {
            all_recs.clear();
            for (auto& [_, rec] : colliders) all_recs.push_back(rec.get());
            all_recs_stale = false;
        }
        const std::uint64_t marked = Transform::marked_change_stamp();
        const bool chains_may_have_moved = marked != scenery_seen || scenery_placed;
        scenery_placed = false;
        scenery_seen = marked;
        if (chains_may_have_moved || shapes_may_differ)
            for (ColliderRec* rec : all_recs)
                if (!rec->body) sync_standalone(*rec, chains_may_have_moved);
        for (BodyRec* b : body_list) pre_step_body(*b, dt, shapes_may_differ);
    }

    void pre_step_body(BodyRec& b, float dt, bool shapes_may_differ) {
        Rigidbody& rb = *b.rb;
        const Transform& t = rb.transform();
        // Most bodies are parked cars nothing moved since the last step: one walk up the chain
        // tells so, where reading the world values walks it for each.
        const std::uint64_t stamp = t.change_stamp();
        const bool chain_changed = stamp != b.stamp;
        b.stamp = stamp;
        if (body_shape_changed(b, shapes_may_differ, chain_changed)) rebuild_body(b);
        bool moved =
            chain_changed && (!(t.position() == b.last_position) || !(t.rotation() == b.last_rotation));
        if (moved) {
            // Moved by a script: a teleport that keeps the velocity. Its bounds follow in the
            // step, which refreshes those of every active body, and a moved one is active.
            b.bounds_kept = false;
            const btTransform pose = body_pose(b);
            b.body->setWorldTransform(pose);
            b.body->setInterpolationWorldTransform(pose);
            b.last_position = t.position();
            b.last_rotation = t.rotation();
        }
        Vec3 v = rb.velocity(), w = rb.angular_velocity(), f = rb.pending_force(), tq = rb.pending_torque();
        rb.clear_pending();
        if (!finite(v) || !finite(w) || !finite(f) || !finite(tq)) {
            log_warning("rigidbody on '{}' was given a non-finite velocity or force; it is stopped",
                        rb.game_object().name());
            v = w = f = tq = {};
        }
        if (rb.is_kinematic) {
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            // A kinematic body left where it is sleeps: Bullet then neither re-bounds it nor
            // meets it with the scenery each step, while a moving body still runs into it.
            b.body->forceActivationState(moved ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        } else {
            b.body->forceActivationState(DISABLE_DEACTIVATION);
            v = v / (1 + std::max(0.0f, rb.drag) * dt);
            w = w / (1 + std::max(0.0f, rb.angular_drag) * dt);
            b.body->setLinearVelocity(bt(v));
            b.body->setAngularVelocity(bt(w));
            b.body->setGravity(rb.use_gravity ? world.getGravity() : btVector3(0, 0, 0));
            b.body->applyCentralForce(bt(f));
            b.body->applyTorque(bt(tq));
            if (!b.in_world) {
                // No shape: it still falls and moves, it just touches nothing.
                Vec3 g = rb.use_gravity ? pc_vec(world.getGravity()) : Vec3{};
                v += (g + f / b.body->getMass()) * dt;
                b.body->setLinearVelocity(bt(v));
                btTransform tr = b.body->getWorldTransform();
                tr.setOrigin(tr.getOrigin() + bt(v * dt));
                b.body->setWorldTransform(tr);
                b.body->clearForces();
            }
        }
        b.pre = b.body->getWorldTransform();
        b.pre_velocity = v;
    }

    void post_step_body(BodyRec& b) {
        Rigidbody& rb = *b.rb;
        if (rb.is_kinematic) return;
        const btTransform& tr = b.body->getWorldTransform();
        Quat r = pc_quat(tr.getRotation());
        Transform& t = rb.transform();
        Vec3 com = scale(rb.center_of_mass, t.lossy_scale());
        t.set_rotation(r);
        t.set_position(pc_vec(tr.getOrigin()) - r * com);
        b.last_position = t.position();
        b.last_rotation = t.rotation();
        b.stamp = t.change_stamp();
        rb.set_velocity(pc_vec(b.body->getLinearVelocity()));
        rb.set_angular_velocity(pc_vec(b.body->getAngularVelocity()));
    }

    // ---- reports

    ColliderRec* child_of(const btCollisionObject* obj, const btCollisionShape* shape, int index) {
        if (!obj) return nullptr;
        if (obj->getUserIndex() == static_cast<int>(Owner::Collider))
            return static_cast<ColliderRec*>(obj->getUserPointer());
        auto* b = static_cast<BodyRec*>(obj->getUserPointer());
        if (shape && shape != b->compound.get() && shape->getUserPointer())
            return static_cast<ColliderRec*>(shape->getUserPointer());
        // Goes through the shape's user pointer, not children[index]: rebuild_body leaves out
        // children without a shape, so the two orders can differ.
        if (index >= 0 && index < b->compound->getNumChildShapes())
            if (auto* p = b->compound->getChildShape(index)->getUserPointer())
                return static_cast<ColliderRec*>(p);
        return b->children.empty() ? nullptr : b->children.front();
    }

    // Collects into `out` the triggers one body touches. Its group and mask let contactTest
    // consider triggers only.
    struct TriggerContacts final : btCollisionWorld::ContactResultCallback {
        Impl& impl;
        BodyRec& body;
        std::set<std::pair<std::uint64_t, std::uint64_t>>& out;
        TriggerContacts(Impl& i, BodyRec& b, std::set<std::pair<std::uint64_t, std::uint64_t>>& o)
            : impl(i), body(b), out(o) {
            m_collisionFilterGroup = kDynamicGroup;
            m_collisionFilterMask = kTriggerGroup;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // contactTest may also report points that are still apart; only touching or
            // overlapping ones count.
            if (cp.getDistance() > 0) return 0;
            // Bullet may hand over the two objects in either order.
            bool body_first = w0->getCollisionObject() == body.body.get();
            const auto* bw = body_first ? w0 : w1;
            const auto* tw = body_first ? w1 : w0;
            impl.note_trigger(
                tw->getCollisionObject(),
                impl.child_of(bw->getCollisionObject(), bw->getCollisionShape(), body_first ? i0 : i1), body,
                out);
            return 0;
        }
    };

    void note_trigger(const btCollisionObject* trigger_obj, ColliderRec* other, BodyRec& body,
                      std::set<std::pair<std::uint64_t, std::uint64_t>>& out) {
        if (!trigger_obj || !other || trigger_obj->getUserIndex() != static_cast<int>(Owner::Collider))
            return;
        auto* trig = static_cast<ColliderRec*>(trigger_obj->getUserPointer());
        if (!trig->trigger) return;
        // A body's own trigger does not report the body.
        if (trig->collider->attached_rigidbody() == body.rb) return;
        out.emplace(trig->id, other->id);
    }

    void find_trigger_pairs(std::vector<TriggerEntry>& entries) {
        std::set<std::pair<std::uint64_t, std::uint64_t>> now;
        if (!trigger_recs.empty()) {
            for (BodyRec* b : body_list)
                if (b->in_world) find_triggers_of(*b, now);
        }
        for (const auto& p : now)
            if (!trigger_pairs.count(p)) entries.push_back({ref_of(p.first), ref_of(p.second)});
        trigger_pairs = std::move(now);
    }

    void find_triggers_of(BodyRec& b, std::set<std::pair<std::uint64_t, std::uint64_t>>& now) {
        const btCollisionObject* obj = b.body.get();
        bool swept = false;
        btVector3 from, to;
        if (!b.bounds_kept) {
            obj->getCollisionShape()->getAabb(obj->getWorldTransform(), b.bounds_lo, b.bounds_hi);
            // A fast body may cross a thin trigger between two steps: follow its centre's path.
            from = b.pre * b.centre;
            to = obj->getWorldTransform() * b.centre;
            swept = b.inner_radius > 0 && !b.children.empty() && (to - from).length2() >= 1e-8f;
            // Only the step's own teleport moves a kinematic body, so its bounds hold till then.
            b.bounds_kept = b.rb->is_kinematic;
        }
        const btVector3& lo = b.bounds_lo;
        const btVector3& hi = b.bounds_hi;
        TriggerContacts contacts(*this, b, now);
        for (ColliderRec* trig : trigger_recs) {
            btCollisionObject* t = trig->object.get();
            if (!t || !t->getBroadphaseHandle()) continue;
            const btBroadphaseProxy& proxy = *t->getBroadphaseHandle();
            if (TestAabbAgainstAabb2(lo, hi, proxy.m_aabbMin, proxy.m_aabbMax))
                world.contactPairTest(b.body.get(), t, contacts);
            if (!swept) continue;
            RayResult crossing;
            ray_shape(t, t->getCollisionShape(), t->getWorldTransform(), from, to, crossing);
            if (crossing.shape) note_trigger(t, b.children.front(), b, now);
        }
    }

    // Searches all colliders, which is acceptable because it runs only for pairs that have just
    // begun to touch.
    Ref<Collider> ref_of(std::uint64_t id) const {
        for (auto& [_, c] : colliders)
            if (c->id == id) return c->ref;
        return {};
    }

    // Merges Bullet's contact points into one entry per collider pair and queues the pairs that
    // were not touching before. Point, normal and velocities come from a pair's first contact
    // point, the impulse from all of them.
    void find_contacts(std::vector<CollisionEntry>& entries) {
        std::map<std::pair<std::uint64_t, std::uint64_t>, CollisionEntry> now;
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() > kTouchDistance) continue;
                ColliderRec* a = child_of(o0, nullptr, pt.m_index0);
                ColliderRec* b = child_of(o1, nullptr, pt.m_index1);
                if (!a || !b || a->trigger || b->trigger) continue;
                bool swap = a->id > b->id;
                // The lower id goes first, so a pair has one key whichever way round Bullet lists
                // it.
                auto key = swap ? std::make_pair(b->id, a->id) : std::make_pair(a->id, b->id);
                auto [it, fresh] = now.try_emplace(key);
                CollisionEntry& e = it->second;
                if (fresh) {
                    ColliderRec* first = swap ? b : a;
                    ColliderRec* second = swap ? a : b;
                    e.a = first->ref;
                    e.b = second->ref;
                    e.body_a = first->body ? Ref<Rigidbody>(first->body->rb) : Ref<Rigidbody>();
                    e.body_b = second->body ? Ref<Rigidbody>(second->body->rb) : Ref<Rigidbody>();
                    e.velocity_a = first->body ? first->body->pre_velocity : Vec3{};
                    e.velocity_b = second->body ? second->body->pre_velocity : Vec3{};
                    e.point = pc_vec(pt.getPositionWorldOnB());
                    // Bullet's normal points from body 1 towards body 0; ours from b towards a.
                    Vec3 nrm = pc_vec(pt.m_normalWorldOnB);
                    e.normal = swap ? -nrm : nrm;
                }
                // Four corner points with an impulse of 2 each report 8.
                e.impulse += pt.getAppliedImpulse();
            }
        }
        for (auto& [key, e] : now)
            if (!contact_pairs.count(key)) entries.push_back(e);
        contact_pairs = std::move(now);
    }

    // Tells the trigger's object, the other collider's object and, if that one sits below its
    // body, the body's object too. The Refs are tested again after a handler has run, as it may
    // have destroyed either collider.
    static void deliver_trigger(const TriggerEntry& e) {
        Collider* trig = e.trigger.get();
        Collider* other = e.other.get();
        if (!trig || !other) return;
        GameObject& other_obj = other->game_object();
        Rigidbody* rb = other->attached_rigidbody();
        trig->game_object().send_trigger_enter(*other);
        if (e.trigger && e.other) other_obj.send_trigger_enter(*trig);
        if (rb && e.trigger && &rb->game_object() != &other_obj) rb->game_object().send_trigger_enter(*trig);
    }

    static void deliver_collision(const CollisionEntry& e) {
        // The normal points from b to a, so approach is negative along it: a falling at (0,-5,0)
        // onto scenery with normal (0,1,0) closes at 5. A parting pair gives an impact of 0.
        float closing = -dot(e.velocity_a - e.velocity_b, e.normal);
        Collision ca{.collider = e.a.get(),
                     .other = e.b.get(),
                     .other_body = e.body_b.get(),
                     .point = e.point,
                     .normal = e.normal,
                     .relative_velocity = e.velocity_a - e.velocity_b,
                     .impulse = e.impulse,
                     .impact = std::max(0.0f, closing)};
        // The same contact seen from the other side: colliders, normal and relative velocity flip,
        // while impulse and impact stay equal.
        Collision cb = ca;
        cb.collider = e.b.get();
        cb.other = e.a.get();
        cb.other_body = e.body_a.get();
        cb.normal = -e.normal;
        cb.relative_velocity = -ca.relative_velocity;
        if (!ca.collider || !ca.other) return;
        // Only bodies hear of collisions; a collider without one has nothing to emit on.
        if (auto* b = e.body_a.get()) b->on_collision_enter.emit(ca);
        if (!e.a || !e.b) return;
        if (auto* b = e.body_b.get()) b->on_collision_enter.emit(cb);
    }

    void step(float dt) {
        // Nothing below adds or removes a body before the reports go out.
        if (body_list_stale) {
            body_list.clear();
            for (auto& [_, b] : bodies) body_list.push_back(b.get());
            body_list_stale = false;
        }
        pre_step(dt);
        world.stepSimulation(dt, 0);
        ++steps;
        for (BodyRec* b : body_list) clamp_motion(*b);
        for (BodyRec* b : body_list) post_step_body(*b);
        std::vector<TriggerEntry> triggers;
        std::vector<CollisionEntry> contacts;
        find_trigger_pairs(triggers);
        find_contacts(contacts);
        for (const auto& e : triggers) deliver_trigger(e);
        for (const auto& e : contacts) deliver_collision(e);
    }

    void forget_pairs(std::uint64_t id) {
        std::erase_if(trigger_pairs, [&](const auto& p) { return p.first == id || p.second == id; });
        std::erase_if(contact_pairs,
                      [&](const auto& p) { return p.first.first == id || p.first.second == id; });
    }

    // ---- queries

    struct SweepFilter final : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* ignore;
        SweepFilter(const btVector3& from, const btVector3& to, const btCollisionObject* ig)
            : ClosestConvexResultCallback(from, to), ignore(ig) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return obj != ignore && !(obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
    };

    // Null for no body or an unregistered one, so nothing is ignored.
    const btCollisionObject* body_object(const Rigidbody* rb) const {
        auto it = rb ? bodies.find(rb) : bodies.end();
        return it == bodies.end() ? nullptr : it->second->body.get();
    }

    Collider* hit_collider(const btCollisionObject* obj, int child) {
        bool compound = obj && obj->getUserIndex() == static_cast<int>(Owner::Body);
        ColliderRec* rec = child_of(obj, nullptr, compound ? child : -1);
        return rec ? rec->collider : nullptr;
    }
};

BulletPhysics::BulletPhysics(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(engine)) {
    engine_.set_service<Physics>(this);
    engine_.add_system(*this);
    // Objects that already exist are taken in, bodies first, so that home finds a collider's body
    // at once instead of placing it as scenery and moving it later.
    for (Rigidbody* b : engine_.find_objects_of_type<Rigidbody>())
        if (b->is_active_and_enabled()) add_rigidbody(*b);
    for (Collider* c : engine_.find_objects_of_type<Collider>())
        if (c->is_active_and_enabled()) add_collider(*c);
}

BulletPhysics::~BulletPhysics() {
    // Another physics service may have taken over since; that one is left in place.
    if (engine_.service<Physics>() == this) engine_.set_service<Physics>(nullptr);
    engine_.remove_system(*this);
}

Vec3 BulletPhysics::gravity() const { return pc_vec(impl_->world.getGravity()); }

void BulletPhysics::set_gravity(Vec3 g) {
    // A NaN or infinite gravity would spread into the velocity and position of each body it acts
    // on.
    if (!finite(g)) {
        log_warning("gravity must be finite; it stays as it was");
        return;
    }
    impl_->world.setGravity(bt(g));
}

void BulletPhysics::add_collider(Collider& c) {
    if (impl_->colliders.count(&c)) return;
    auto rec = std::make_unique<Impl::ColliderRec>();
    rec->id = impl_->next_id++;
    rec->collider = &c;
    rec->ref = &c;
    Impl::ColliderRec& r = *rec;
    impl_->colliders.emplace(&c, std::move(rec));
    impl_->all_recs_stale = true;
    impl_->home(r);
}

void BulletPhysics::remove_collider(Collider& c) {
    auto it = impl_->colliders.find(&c);
    if (it == impl_->colliders.end()) return;
    impl_->unhome(*it->second);
    impl_->forget_pairs(it->second->id);
    impl_->colliders.erase(it);
    impl_->all_recs_stale = true;
}

void BulletPhysics::add_rigidbody(Rigidbody& b) {
    if (impl_->bodies.count(&b)) return;
    auto rec = std::make_unique<Impl::BodyRec>();
    rec->rb = &b;
    rec->ref = &b;
    rec->last_position = b.transform().position();
    rec->last_rotation = b.transform().rotation();
    Impl::BodyRec& br = *rec;
    impl_->bodies.emplace(&b, std::move(rec));
    impl_->body_list_stale = true;
    impl_->rebuild_body(br);
    // Colliders below it that were scenery (or another body's) now move with it.
    for (Collider* c : b.game_object().get_components_in_children<Collider>()) {
        auto it = impl_->colliders.find(c);
        if (it == impl_->colliders.end()) continue;
        Impl::ColliderRec& rec_c = *it->second;
        if (rec_c.body == &br || c->is_trigger() || c->attached_rigidbody() != &b) continue;
        impl_->unhome(rec_c);
        impl_->home(rec_c);
    }
}

void BulletPhysics::remove_rigidbody(Rigidbody& b) {
    auto it = impl_->bodies.find(&b);
    if (it == impl_->bodies.end()) return;
    Impl::BodyRec& br = *it->second;
    if (br.in_world) impl_->world.removeRigidBody(br.body.get());
    br.in_world = false;
    auto children = br.children;
    for (auto* rec : children) {
        rec->body = nullptr;
        rec->bt_shape.reset();
    }
    br.children.clear();
    auto owned = std::move(it->second);
    impl_->bodies.erase(it);
    impl_->body_list_stale = true;
    for (auto* rec : children) impl_->home(*rec);
}

void BulletPhysics::fixed_step(Engine&, float dt) { impl_->step(dt); }

bool BulletPhysics::raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit& hit,
                            const Rigidbody* ignore) {
    Vec3 d = direction.normalized();
    // Written as a negated comparison so that a NaN distance is refused too. On failure `hit` is
    // left untouched.
    if (d == Vec3{} || !(max_distance > 0) || !finite(origin)) return false;
    btVector3 from = bt(origin), to = bt(origin + d * max_distance);
    bullet::RayResult best = bullet::nearest_solid(impl_->broadphase, from, to, impl_->body_object(ignore));
    if (!best.shape) return false;
    // The fraction is of the whole ray: 0.25 of a max_distance of 40 is 10 units. As the direction
    // is normalized, its own length does not matter.
    hit.point = origin + d * (best.fraction * max_distance);
    hit.normal = pc_vec(best.normal).normalized();
    hit.distance = best.fraction * max_distance;
    auto* rec = static_cast<Impl::ColliderRec*>(best.shape->getUserPointer());
    hit.collider = rec ? rec->collider : nullptr;
    return true;
}

bool BulletPhysics::sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance,
                                RaycastHit& hit, const Rigidbody* ignore) {
    Vec3 d = direction.normalized();
    if (d == Vec3{} || !(max_distance > 0) || !(radius > 0) || !finite(origin)) return false;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), bt(origin));
    btTransform to(btQuaternion::getIdentity(), bt(origin + d * max_distance));
    Impl::SweepFilter cb(from.getOrigin(), to.getOrigin(), impl_->body_object(ignore));
    impl_->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.hasHit()) return false;
    hit.point = pc_vec(cb.m_hitPointWorld);
    hit.normal = pc_vec(cb.m_hitNormalWorld).normalized();
    // How far the sphere's centre travels before touching, not the distance from the origin to
    // hit.point.
    hit.distance = cb.m_closestHitFraction * max_distance;
    hit.collider = impl_->hit_collider(cb.m_hitCollisionObject, -1);
    return true;
}

std::uint64_t BulletPhysics::step_count() const { return impl_->steps; }

std::uint64_t BulletPhysics::scenery_checks() const { return impl_->scenery_checks; }

// Counts solid colliders with an object of their own; those in a body's compound have none, nor do
// those whose shape could not be built.
std::size_t BulletPhysics::static_collider_count() const {
    return static_cast<std::size_t>(
        std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                      [](const auto& c) { return c.second->object && !c.second->trigger; }));
}

MeshPreparer bullet_mesh_preparer() { return &bullet::prepare_meshes; }

std::uint64_t bullet_mesh_trees_built() { return bullet::mesh_trees_built(); }

}  // namespace pc
