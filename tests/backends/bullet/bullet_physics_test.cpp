/*
 * Puts the Bullet-backed physics service through small test worlds: objects are built, fixed steps
 * are run, and then transforms, velocities, collision and trigger reports or downward rays are
 * read back. Tests about changes follow one order: let the world settle, make the change, run a
 * single step, then look, so a change picked up a step late fails. The parameterised suites run
 * one such body over a table of cases, many of which carry a function that makes the change. Some
 * tests also read counters of work done, to show that settled scenery, unedited shapes and
 * ready-built mesh trees cost nothing again. The mesh tests that install a preparer clear it
 * before they end, because it outlives the world.
 */
#include "support/physics_world.hpp"

#include "backends/bullet/bullet_physics.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pc {
namespace {

// A case's name as a test name: its letters and digits.
const auto case_name = [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores in a parameter's name, so spaces and
    // commas are dropped: "its own object" becomes "itsownobject". Two cases of one suite must
    // still differ after that, or their names clash.
    std::string out;
    // The cast matters where char is signed: std::isalnum is undefined for a negative value other
    // than EOF.
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) out += *c;
    return out;
};

using test::PhysicsWorld;
using test::TriggerLog;

// The inner scope ends the physics while the engine lives on, so the destructor has to take the
// service back out. A pointer left behind would be used by the collider added afterwards.
TEST(BulletPhysics, IsReachableAsAnEngineServiceAndLeavesWhenDestroyed) {
    test::TestWorld w;
    {
        BulletPhysics physics(w.engine);
        EXPECT_EQ(w.engine.service<Physics>(), &physics);
    }
    EXPECT_EQ(w.engine.service<Physics>(), nullptr);
    w.spawn("late").add_component<BoxCollider>();  // no service: must not crash
    w.step();
}

// The collider is made while no physics service exists, so it has nobody to announce itself to.
// The count is read without running a step, which means the constructor itself has to gather what
// is already in the scene.
TEST(BulletPhysics, PicksUpCollidersThatExistedBeforeIt) {
    test::TestWorld w;
    GameObject& floor = w.spawn("Floor");
    floor.add_component<BoxCollider>().size = {10, 1, 10};
    BulletPhysics physics(w.engine);
    EXPECT_EQ(physics.static_collider_count(), 1u);
}

// The ground's top is at y = 0, so a 1 m box at rest has its centre at 0.5. The fall of 4.5 m
// takes about a second, and the rest of the 4 seconds is for settling; the speed check tells
// resting from merely passing through that height.
TEST(BulletPhysics, AFallingBoxComesToRestOnTheGround) {
    PhysicsWorld w;
    w.ground();
    Rigidbody& rb = w.body("Crate", {0, 5, 0}, {1, 1, 1});
    w.run_for(4);
    EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(rb.velocity().length(), 0.05f);
}

// More boxes resting on the ground than the contact pools hold: the pairs past the pools
// are made on the heap and behave the same.
TEST(BulletPhysics, MoreTouchingPairsThanThePoolsHoldAllComeToRest) {
    PhysicsWorld w;
    w.ground();
    std::vector<Rigidbody*> crates;
    // Lays 600 crates in 20 rows of 30, 2 m apart, so 1 m of air lies between neighbours and each
    // crate touches the ground alone. Crate 31, for example, starts at x = 1 * 2 - 30 = -28 and z
    // = 1 * 2 - 20 = -18.
    for (int i = 0; i < 600; ++i)
        crates.push_back(
            &w.body("Crate", {static_cast<float>(i % 30) * 2 - 30, 1, static_cast<float>(i / 30) * 2 - 20},
                    {1, 1, 1}));
    w.run_for(3);
    for (Rigidbody* rb : crates) {
        EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.05f) << rb->transform().position().x;
        EXPECT_LT(rb->velocity().length(), 0.05f);
    }
}

// One drag value per case. Zero is among them to show that no drag leaves the velocity as it was.
struct DragCase {
    float drag;
};
class DragTest : public testing::TestWithParam<DragCase> {};

TEST_P(DragTest, EachStepDividesVelocityByOnePlusDragTimesStep) {
    PhysicsWorld w;
    Rigidbody& rb = w.body("Puck", {0, 10, 0}, {1, 1, 1});
    rb.use_gravity = false;
    rb.drag = GetParam().drag;
    rb.set_velocity({10, 0, 0});
    w.steps(3);
    // A step lasts 0.02 s. With drag 9 the divisor is 1.18 a step, so three steps leave 10 / 1.643
    // = 6.086. Multiplying by 1 - 0.18 instead would leave 5.51, so the largest drag is the case
    // that tells the two formulas apart; drag 1 gives 9.423.
    float expected = 10 / std::pow(1 + GetParam().drag * 0.02f, 3.0f);
    EXPECT_NEAR(rb.velocity().x, expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Drags, DragTest, testing::Values(DragCase{0}, DragCase{1}, DragCase{9}));

// The body is moved while it is switched off, so on its return the physics must take the place
// from the transform and not from what it last simulated. Had the old 14 m/s survived, five steps
// of 0.02 s would carry it 1.4 m from x = -50.
TEST(BulletPhysics, ABodySwitchedOffAndOnAgainStartsAtRestWhereItWasPlaced) {
    PhysicsWorld w;
    Rigidbody& rb = w.body("Car", {0, 5, 0}, {1, 1, 1});
    rb.use_gravity = false;
    rb.set_velocity({14, 0, 0});
    w.steps(5);
    rb.game_object().set_active(false);
    rb.transform().set_position({-50, 5, 0});
    rb.game_object().set_active(true);
    w.steps(5);
    EXPECT_EQ(rb.velocity(), Vec3{});
    EXPECT_NEAR(rb.transform().position().x, -50, 1e-4f);
}

// The sideways velocity makes a stray step visible in the position too: one step would shift x by
// 0.06, and gravity would pull y down. Both the step counter and the exact position therefore have
// to stay as they were.
TEST(BulletPhysics, NothingMovesWhileTimeScaleIsZero) {
    PhysicsWorld w;
    Rigidbody& rb = w.body("Crate", {0, 5, 0}, {1, 1, 1});
    rb.set_velocity({3, 0, 0});
    w.engine.time().set_time_scale(0);
    auto before = w.physics.step_count();
    w.run_for(1);
    EXPECT_EQ(w.physics.step_count(), before);
    EXPECT_EQ(rb.transform().position(), (Vec3{0, 5, 0}));
}

// The first step leaves the body with a simulated place of its own, which the written transform
// must then override. The step after the jump still moves it at -7, to y = 40 - 0.14 = 39.86; the
// jump itself must not be read as a velocity.
TEST(BulletPhysics, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    PhysicsWorld w;
    Rigidbody& rb = w.body("Crate", {0, 5, 0}, {1, 1, 1});
    rb.use_gravity = false;
    rb.set_velocity({0, -7, 0});
    w.steps(1);
    rb.transform().set_position({30, 40, 50});
    w.steps(1);
    EXPECT_NEAR(rb.transform().position().x, 30, 1e-3f);
    EXPECT_NEAR(rb.transform().position().y, 40 - 7 * 0.02f, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, -7, 1e-3f);
}

// A parked kinematic body (asleep, nothing moving it for many steps) is met at once where
// game code puts it, however that is done. "Van" is a 1 m box body on "Depot", at x = 0;
// "Roof" a 1 m box collider object under the van, on its top.
struct BodyMove {
    const char* name;
    // Called once on the settled world, with exactly one step run after it.
    void (*move)(GameObject& depot, GameObject& van, GameObject& roof);
    float top_at_x10;  // the height a ray down at x = 10 first meets, NAN for nothing
    // The same measure over the old place. NAN here shows that nothing was left behind when the
    // body moved away.
    float top_at_x0;
};

class ParkedBodyMoveTest : public testing::TestWithParam<BodyMove> {};

// Before the move the van's box spans y = 0 to 1 and the roof's y = 1 to 2, so the first ray must
// find 2. Twenty steps give the van time to fall asleep, while the faller keeps the world busy
// elsewhere. The van's colliders are both part of its one body, so a move has to reach the roof as
// well.
TEST_P(ParkedBodyMoveTest, IsMetWhereItWasPutTheNextStep) {
    PhysicsWorld w;
    GameObject& depot = w.spawn("Depot");
    GameObject& van = w.spawn("Van", &depot);
    van.transform().set_local_position({0, 0.5f, 0});
    van.add_component<BoxCollider>();
    GameObject& roof = w.spawn("Roof", &van);
    roof.transform().set_local_position({0, 1, 0});
    roof.add_component<BoxCollider>();
    van.add_component<Rigidbody>().is_kinematic = true;
    w.body("Faller", {-30, 5, 0}, {1, 1, 1});
    w.steps(20);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, hit));
    ASSERT_NEAR(10 - hit.distance, 2, 1e-3f);

    GetParam().move(depot, van, roof);
    w.steps(1);
    // The ray starts at y = 10 and points straight down, so 10 minus its distance is the height of
    // the surface. A miss gives NAN, matching how the cases write "nothing".
    const auto top = [&](float x) {
        return w.physics.raycast({x, 10, 0}, {0, -1, 0}, 50, hit) ? 10 - hit.distance : NAN;
    };
    for (auto [x, want] : {std::pair{10.0f, GetParam().top_at_x10}, std::pair{0.0f, GetParam().top_at_x0}}) {
        const float got = top(x);
        // NAN compares unequal even to itself, so an expected miss needs its own branch;
        // EXPECT_NEAR would fail on it.
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got)) << GetParam().name << " at x = " << x << ": " << got;
        else
            EXPECT_NEAR(got, want, 1e-3f) << GetParam().name << " at x = " << x;
    }
}

const BodyMove kBodyMoves[] = {
    {"its own object",
     [](GameObject&, GameObject& van, GameObject&) {
         // The roof hangs under the van and comes along, so the top stays at 2 and only x changes.
         van.transform().set_local_position({10, 0.5f, 0});
     },
     2, NAN},
    {"its parent",
     [](GameObject& depot, GameObject&, GameObject&) {
         // The van's own transform is not written here. Its world place changes through the parent
         // alone, and the physics has to notice that too.
         depot.transform().set_position({10, 0, 0});
     },
     2, NAN},
    {"its own object scaled",
     [](GameObject&, GameObject& van, GameObject&) {
         // Scaling the van by 2 in y stretches the roof's offset as well as its box: the roof's
         // centre goes to 0.5 + 2 = 2.5 and its half height to 1, which gives 3.5.
         van.transform().set_local_scale({1, 2, 1});
     },
     NAN, 3.5f},
    {"its parent scaled",
     [](GameObject& depot, GameObject&, GameObject&) {
         // Here the van's own offset is scaled too: its centre goes to 1, the roof's to 1 + 2 = 3,
         // and half the roof's doubled height brings the top to 4.
         depot.transform().set_local_scale({1, 2, 1});
     },
     NAN, 4},
    {"a collider under it scaled",
     [](GameObject&, GameObject&, GameObject& roof) {
         // Only the roof's box grows, about its centre at 1.5. Half of 3 m on top of that is 3.
         roof.transform().set_local_scale({1, 3, 1});
     },
     NAN, 3},
};

INSTANTIATE_TEST_SUITE_P(Moves, ParkedBodyMoveTest, testing::ValuesIn(kBodyMoves), case_name);

struct FastCase {
    const char* shape;
    float speed;
};
class FastBodyTest : public testing::TestWithParam<FastCase> {};

// The wall is 0.1 m thick, while a body at 45 covers 0.9 m a step and one at 120 covers 2.4 m.
// Testing only the place at the end of each step could miss the wall, so the path between has to
// be swept. Sixty steps last 1.2 s, long enough for even the slowest case to be far beyond z = 10
// if nothing stopped it.
TEST_P(FastBodyTest, ContinuousBodyDoesNotPassThroughAThinWall) {
    PhysicsWorld w;
    w.box("Wall", {0, 0, 10}, {20, 20, 0.1f});
    // The object stays inactive until its collider and detection mode are set, so the body enters
    // the world complete. The velocity is given after that, since a body switched off and on again
    // starts at rest.
    GameObject& g = w.spawn_inactive("Bullet");
    std::string shape = GetParam().shape;
    if (shape == "sphere")
        g.add_component<SphereCollider>().radius = 0.2f;
    else
        g.add_component<BoxCollider>().size = {0.3f, 0.3f, 0.3f};
    auto& rb = g.add_component<Rigidbody>();
    rb.use_gravity = false;
    rb.collision_detection = CollisionDetection::Continuous;
    g.set_active(true);
    rb.set_velocity({0, 0, GetParam().speed});
    w.steps(60);
    EXPECT_LT(g.transform().position().z, 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FastBodyTest,
                         testing::Values(FastCase{"sphere", 45}, FastCase{"box", 45}, FastCase{"sphere", 60},
                                         FastCase{"sphere", 80}, FastCase{"sphere", 100}, FastCase{"box", 90},
                                         FastCase{"sphere", 120}));

class TriggerSpeedTest : public testing::TestWithParam<float> {};

// The rider is 1.8 m long and the gate 0.5 m thick, so they overlap along 2.3 m of travel. At 5
// that is some 23 steps, which must not repeat the report; at 90, with 1.8 m a step, it is one or
// two, which must not be missed.
TEST_P(TriggerSpeedTest, ABodyCrossingAThinTriggerReportsOneEntryToEachSide) {
    PhysicsWorld w;
    GameObject& gate = w.box("Gate", {0, 0, 10}, {10, 10, 0.5f}, true);
    auto& gate_log = gate.add_component<TriggerLog>();
    GameObject& g = w.spawn_inactive("Rider");
    g.add_component<BoxCollider>().size = {0.4f, 1, 1.8f};
    auto& rb = g.add_component<Rigidbody>();
    rb.use_gravity = false;
    rb.collision_detection = CollisionDetection::Continuous;
    auto& rider_log = g.add_component<TriggerLog>();
    g.set_active(true);
    rb.set_velocity({0, 0, GetParam()});
    // The time shrinks as the speed grows, so each case travels about 40 m: 8 s at 5, under half a
    // second at 90.
    w.run_for(40 / GetParam());
    // Makes sure that the rider really came out on the far side. A trigger that stopped it would
    // otherwise pass the entry counts.
    ASSERT_GT(g.transform().position().z, 12);
    ASSERT_EQ(gate_log.entries.size(), 1u);
    EXPECT_EQ(gate_log.entries[0].get(), g.get_component<BoxCollider>());
    ASSERT_EQ(rider_log.entries.size(), 1u);
    EXPECT_EQ(rider_log.entries[0].get(), gate.get_component<BoxCollider>());
}

INSTANTIATE_TEST_SUITE_P(Speeds, TriggerSpeedTest, testing::Values(5.0f, 45.0f, 90.0f));

// Twenty steps inside count as one entry. The steps spent at x = 20 matter: the physics has to see
// the pair apart before meeting again can count as a new entry.
TEST(BulletPhysics, ABodyStayingInATriggerReportsOnceAndAgainAfterLeaving) {
    PhysicsWorld w;
    GameObject& zone = w.box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& log = zone.add_component<TriggerLog>();
    Rigidbody& rb = w.body("Crate", {0, 0, 0}, {1, 1, 1});
    rb.use_gravity = false;
    w.steps(20);
    EXPECT_EQ(log.entries.size(), 1u);
    rb.transform().set_position({20, 0, 0});
    w.steps(5);
    rb.transform().set_position({0, 0, 0});
    w.steps(5);
    EXPECT_EQ(log.entries.size(), 2u);
}

// A parked kinematic body keeps its bounds between steps; moved into a trigger afterwards it
// is reported once, and leaving and coming back again once more.
struct ParkedMeeting {
    const char* name;
    // Brings the van into the zone. It runs in both rounds, so it must work again after `part`.
    void (*meet)(GameObject& zone, Rigidbody& van);
    // Undoes `meet`, leaving the two apart so that the next round starts like the first.
    void (*part)(GameObject& zone, Rigidbody& van);
};

class ParkedBodyTriggerTest : public testing::TestWithParam<ParkedMeeting> {};

// The count is checked after meeting and again after parting, ten steps each. That catches an
// entry reported on every step as well as one wrongly reported on the way out. The 20 steps
// beforehand let the van come to rest at x = 20 with nothing reported yet.
TEST_P(ParkedBodyTriggerTest, IsReportedOnceEachTimeTheyMeet) {
    PhysicsWorld w;
    GameObject& zone = w.box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& log = zone.add_component<TriggerLog>();
    GameObject& g = w.spawn_inactive("Van");
    g.transform().set_position({20, 0, 0});
    g.add_component<BoxCollider>();
    auto& van = g.add_component<Rigidbody>();
    van.is_kinematic = true;
    g.set_active(true);
    w.steps(20);
    ASSERT_TRUE(log.entries.empty());
    for (int round = 1; round <= 2; ++round) {
        GetParam().meet(zone, van);
        w.steps(10);
        EXPECT_EQ(log.entries.size(), static_cast<std::size_t>(round)) << GetParam().name;
        GetParam().part(zone, van);
        w.steps(10);
        EXPECT_EQ(log.entries.size(), static_cast<std::size_t>(round)) << GetParam().name;
    }
}

const ParkedMeeting kParkedMeetings[] = {
    {"moved in",
     [](GameObject&, Rigidbody& van) {
         // At x = 1 the 1 m box lies wholly within the zone, which reaches 2 m each way from the
         // origin.
         van.transform().set_position({1, 0, 0});
     },
     [](GameObject&, Rigidbody& van) {
         van.transform().set_position({20, 0, 0});
     }},
    {"moved in by its parent",
     [](GameObject& zone, Rigidbody& van) {
         // The parent is made in the first round and found again in the second, because the case
         // is handed only the zone and the van.
         GameObject* depot = van.game_object().parent();
         if (!depot) {
             depot = &zone.scene().create("Depot");
             van.game_object().set_parent(depot);
         }
         // The van stands at 20 under the depot, so moving the depot to -19 puts it at x = 1,
         // inside the zone, without its own transform being written.
         depot->transform().set_position({-19, 0, 0});
     },
     [](GameObject&, Rigidbody& van) {
         // The parent exists by now, since `meet` runs before `part` in each round. Back at the
         // origin, the depot carries the van to x = 20 again.
         van.game_object().parent()->transform().set_position({0, 0, 0});
     }},
};

INSTANTIATE_TEST_SUITE_P(Meetings, ParkedBodyTriggerTest, testing::ValuesIn(kParkedMeetings), case_name);

// The body sits on the root and the collider on a child, so the report must name the child's
// collider, with its tag, and still lead to the body through attached_rigidbody. Separate logs on
// root and child tell who was called.
TEST(BulletPhysics, TriggerReportsTheChildColliderWhoseAncestorCarriesTheBody) {
    PhysicsWorld w;
    GameObject& zone = w.box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& log = zone.add_component<TriggerLog>();
    GameObject& root = w.spawn_inactive("Vehicle");
    root.transform().set_position({0, 0, 0});
    auto& rb = root.add_component<Rigidbody>();
    rb.use_gravity = false;
    auto& root_log = root.add_component<TriggerLog>();
    GameObject& part = w.spawn("Chassis", &root);
    part.set_tag("Player");
    auto& box = part.add_component<BoxCollider>();
    auto& part_log = part.add_component<TriggerLog>();
    // Switched on last, so the body, its child collider and the logs come into the world together.
    root.set_active(true);
    w.steps(2);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].get(), &box);
    EXPECT_EQ(log.entries[0]->game_object().tag(), "Player");
    EXPECT_EQ(log.entries[0]->attached_rigidbody(), &rb);
    // The entering side hears of it on the collider's object and on the body's.
    ASSERT_EQ(part_log.entries.size(), 1u);
    ASSERT_EQ(root_log.entries.size(), 1u);
    EXPECT_EQ(root_log.entries[0].get(), zone.get_component<BoxCollider>());
}

// The rock lies entirely inside the zone, but neither object has a Rigidbody. Overlap alone is not
// an entry: something on a body has to be the one entering.
TEST(BulletPhysics, StaticCollidersNeverReportEnteringATrigger) {
    PhysicsWorld w;
    GameObject& zone = w.box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& log = zone.add_component<TriggerLog>();
    w.box("Rock", {0, 0, 0}, {1, 1, 1});
    w.steps(5);
    EXPECT_TRUE(log.entries.empty());
}

// Keeps copies of the reports, so that they can be examined after the handler has returned.
struct Hits {
    std::vector<Collision> list;
};

// The gap between the faces is 4 m and the crate covers 0.24 m a step, so it hits after about 17
// of the 60 steps. The rest are there to show that staying against the wall is not reported again.
// The normal points from the wall towards the crate, hence a z near -1, and the wall has no body,
// hence the null other_body.
TEST(BulletPhysics, HittingAWallReportsOneCollisionWithTheClosingSpeed) {
    PhysicsWorld w;
    GameObject& wall = w.box("Wall", {0, 0, 5}, {10, 10, 1});
    Rigidbody& rb = w.body("Crate", {0, 0, 0}, {1, 1, 1});
    rb.use_gravity = false;
    rb.set_velocity({0, 0, 12});
    Hits hits;
    // Serves as the owner that the connection is tied to; what it logs is not looked at.
    auto& owner = rb.game_object().add_component<TriggerLog>();
    rb.on_collision_enter.connect(owner, [&](const Collision& c) { hits.list.push_back(c); });
    w.steps(60);
    ASSERT_EQ(hits.list.size(), 1u);
    const Collision& c = hits.list[0];
    EXPECT_EQ(c.other, wall.get_component<BoxCollider>());
    EXPECT_EQ(c.other_body, nullptr);
    EXPECT_EQ(c.collider, rb.game_object().get_component<BoxCollider>());
    EXPECT_NEAR(c.impact, 12, 0.5f);
    EXPECT_LT(c.normal.z, -0.9f);
}

// The impact is the closing speed of the pair, 5 + 5 = 10, not the speed of either body. Each side
// gets its own report naming the other, and the two impacts must agree.
TEST(BulletPhysics, TwoBodiesMeetingBothHearOfItWithTheSameImpact) {
    PhysicsWorld w;
    Rigidbody& a = w.body("A", {0, 0, 0}, {1, 1, 1});
    Rigidbody& b = w.body("B", {0, 0, 4}, {1, 1, 1});
    a.use_gravity = b.use_gravity = false;
    a.set_velocity({0, 0, 5});
    b.set_velocity({0, 0, -5});
    Hits ha, hb;
    a.on_collision_enter.connect(a, [&](const Collision& c) { ha.list.push_back(c); });
    b.on_collision_enter.connect(b, [&](const Collision& c) { hb.list.push_back(c); });
    w.steps(30);
    ASSERT_EQ(ha.list.size(), 1u);
    ASSERT_EQ(hb.list.size(), 1u);
    EXPECT_EQ(ha.list[0].other_body, &b);
    EXPECT_EQ(hb.list[0].other_body, &a);
    EXPECT_NEAR(ha.list[0].impact, 10, 0.5f);
    EXPECT_FLOAT_EQ(ha.list[0].impact, hb.list[0].impact);
}

// The listener is destroyed before the crate has covered the 2 m to the wall, which takes about
// ten steps at 10 m/s. The hit does happen within the 30 steps, but the connection must have ended
// with its owner.
TEST(BulletPhysics, ACollisionHandlerWhoseOwnerIsGoneIsNotCalled) {
    PhysicsWorld w;
    w.box("Wall", {0, 0, 3}, {10, 10, 1});
    Rigidbody& rb = w.body("Crate", {0, 0, 0}, {1, 1, 1});
    rb.use_gravity = false;
    rb.set_velocity({0, 0, 10});
    int calls = 0;
    GameObject& listener = w.spawn("Listener");
    auto& owner = listener.add_component<TriggerLog>();
    rb.on_collision_enter.connect(owner, [&](const Collision&) { ++calls; });
    w.engine.destroy(listener);
    w.steps(30);
    EXPECT_EQ(calls, 0);
}

// A body switched off or on from a collision handler, in the middle of the physics' reports,
// is stepped as it now is: no more once off, from the next step once on.
class SwitchedFromAHandlerTest : public testing::TestWithParam<bool> {};

// The crate starts with its underside 0.2 m above the ground and lands within a few steps; its
// collision report is the moment at which the other body is switched. That body hangs far away at
// y = 20, so nothing but gravity acts on it and its height alone tells whether it is being
// stepped.
TEST_P(SwitchedFromAHandlerTest, IsSteppedAsItNowIs) {
    const bool switched_on = GetParam();
    PhysicsWorld w;
    w.ground();
    Rigidbody& crate = w.body("Crate", {0, 0.7f, 0}, {1, 1, 1});
    Rigidbody& other = w.body("Other", {10, 20, 0}, {1, 1, 1});
    if (switched_on) other.set_enabled(false);
    GameObject& listener = w.spawn("Listener");
    auto& owner = listener.add_component<TriggerLog>();
    bool switched = false;
    crate.on_collision_enter.connect(owner, [&](const Collision&) {
        // Acts on the first report alone; the flag also ends the stepping loop below.
        if (!switched) other.set_enabled(switched_on);
        switched = true;
    });
    for (int i = 0; i < 50 && !switched; ++i) w.steps(1);
    ASSERT_TRUE(switched);
    // Read after the step in which the handler ran, so any movement within that step is already
    // counted in. Twenty further steps of free fall drop a body by roughly 0.8 m, well past the
    // 0.5 asked for, while a body switched off must not move at all.
    const float then = other.transform().position().y;
    w.steps(20);
    if (switched_on)
        EXPECT_LT(other.transform().position().y, then - 0.5f);
    else
        EXPECT_EQ(other.transform().position().y, then);
}

INSTANTIATE_TEST_SUITE_P(OffAndOn, SwitchedFromAHandlerTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// From y = 10 downwards the ray meets the crate, then the trigger zone, then the ground. With the
// crate ignored it must pass through the zone as well and measure the full 10 m. Without that it
// stops at the crate, whose distance is not checked because it has already begun to fall. A ray
// into the empty sky and one with no direction both report no hit.
TEST(BulletPhysics, RaycastFindsSolidGroundAndSkipsTriggersAndTheIgnoredBody) {
    PhysicsWorld w;
    w.ground();
    w.box("Zone", {0, 3, 0}, {4, 1, 4}, true);
    Rigidbody& rb = w.body("Crate", {0, 6, 0}, {1, 1, 1});
    w.steps(1);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, hit, &rb));
    EXPECT_NEAR(hit.distance, 10, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    EXPECT_EQ(hit.collider, w.find("Ground")->get_component<BoxCollider>());
    ASSERT_TRUE(w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, hit));
    EXPECT_EQ(hit.collider, rb.game_object().get_component<BoxCollider>());
    EXPECT_FALSE(w.physics.raycast({0, 10, 0}, {0, 1, 0}, 50, hit));
    EXPECT_FALSE(w.physics.raycast({0, 10, 0}, {0, 0, 0}, 50, hit));
}

TEST(BulletPhysics, AStaticTriangleMeshHoldsUpAFallingSphere) {
    PhysicsWorld w;
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Two triangles make the square, wound so that their normals point up. The ball comes down
    // over the origin, which lies on the diagonal they share.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    w.spawn("Terrain").add_component<MeshCollider>().mesh = mesh;
    GameObject& ball = w.spawn_inactive("Ball");
    ball.transform().set_position({0, 3, 0});
    ball.add_component<SphereCollider>().radius = 0.5f;
    ball.add_component<Rigidbody>();
    ball.set_active(true);
    w.run_for(3);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
}

// A mesh made ready on a worker is taken by the first collider on it; a second collider on
// the same triangles, moved elsewhere, builds its own, and each hit names its own collider.
TEST(BulletPhysics, AMeshPreparedOnAWorkerIsTakenByOneColliderAndTheNextBuildsItsOwn) {
    PhysicsWorld w;
    auto floor = std::make_shared<TriangleMesh>();
    floor->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    floor->indices = {0, 2, 1, 0, 3, 2};
    set_mesh_preparer(bullet_mesh_preparer());
    // Joined at once, so the preparation is finished before either collider is made. The far
    // collider lies 3 m up, which makes its ray 7 long against 10 for the near one.
    std::thread([&] { prepare_mesh(floor); }).join();
    auto& near = w.spawn("Near").add_component<MeshCollider>();
    near.mesh = floor;
    GameObject& far_object = w.spawn("Far");
    far_object.transform().set_position({20, 3, 0});
    auto& far = far_object.add_component<MeshCollider>();
    far.mesh = floor;
    w.steps(1);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, hit));
    EXPECT_EQ(hit.collider, &near);
    EXPECT_NEAR(hit.distance, 10, 1e-3f);
    ASSERT_TRUE(w.physics.raycast({20, 10, 0}, {0, -1, 0}, 50, hit));
    EXPECT_EQ(hit.collider, &far);
    EXPECT_NEAR(hit.distance, 7, 1e-3f);
    // The preparer is set for the whole program and not for this world, so it is taken out again
    // before the next test.
    set_mesh_preparer(nullptr);
}

// A floor of many triangles, so that building its tree takes a while.
std::shared_ptr<TriangleMesh> big_floor(int cells) {
    auto mesh = std::make_shared<TriangleMesh>();
    // Both bounds are inclusive because a row of cells needs one more vertex than it has cells.
    // With 300 cells the coordinates run from -150 to 150, which centres the floor on the origin.
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            mesh->vertices.push_back(
                {static_cast<float>(x - cells / 2), 0, static_cast<float>(z - cells / 2)});
    // Vertices are stored row by row, cells + 1 to a row. With 300 cells, x = 2 in row z = 1 is
    // number 1 * 301 + 2 = 303.
    const auto at = [&](int x, int z) { return static_cast<std::uint32_t>(z * (cells + 1) + x); };
    // Each cell becomes two triangles facing up, so 300 cells a side give 180,000 triangles.
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
            mesh->indices.insert(mesh->indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z), at(x + 1, z),
                                                       at(x, z + 1), at(x + 1, z + 1)});
    return mesh;
}

// Whichever comes first, the work ahead or the collider, a mesh's tree is built once: a
// collider that comes while it is being built waits for it, and work ahead that comes after
// a collider built its own leaves it alone. Either way the floor is where it lies.
TEST(BulletPhysics, AMeshIsBuiltOnceWhetherItsColliderComesDuringOrBeforeTheWorkAhead) {
    for (const bool collider_first : {false, true}) {
        SCOPED_TRACE(collider_first ? "collider first" : "work ahead first");
        PhysicsWorld w;
        set_mesh_preparer(bullet_mesh_preparer());
        auto floor = big_floor(300);
        // The counter runs on across tests, so only its growth from here is meaningful.
        const std::uint64_t before = bullet_mesh_trees_built();
        std::thread ahead;
        if (!collider_first) {
            // The thread holds its own share of the mesh, so the triangles stay alive for as long
            // as it works on them.
            ahead = std::thread([floor] { prepare_mesh(floor); });
            // The collider comes once the tree is being built.
            while (bullet_mesh_trees_built() == before) std::this_thread::yield();
        }
        w.spawn("Floor").add_component<MeshCollider>().mesh = floor;
        w.steps(1);
        // By now the step has run and the collider has its tree, so the work ahead must find that
        // and build nothing.
        if (collider_first) ahead = std::thread([floor] { prepare_mesh(floor); });
        // Joined before the count is read and the preparer removed, so no work is still under way
        // at either point.
        ahead.join();
        RaycastHit hit;
        ASSERT_TRUE(w.physics.raycast({10, 5, 10}, {0, -1, 0}, 50, hit));
        EXPECT_NEAR(hit.distance, 5, 1e-3f);
        EXPECT_EQ(bullet_mesh_trees_built() - before, 1u);
        set_mesh_preparer(nullptr);
    }
}

// Bullet reads the triangles where the collider keeps them, scaled by the object's scale.
TEST(BulletPhysics, AMeshColliderIsMetWhereItsScaledTrianglesLie) {
    struct Case {
        Vec3 scale;
        Vec3 from;
        float distance;
    };
    // The floor lies at y = 1 before scaling, so a y scale of 3 puts it at 3, 7 m below the ray's
    // start. The ray at x = 15 meets the floor only if x is scaled too, since unscaled it ends at
    // 10. The negative x scale mirrors the triangles, which flips their winding; they must still
    // be met, at 0.5.
    for (const Case& c : {Case{{1, 1, 1}, {0, 10, 0}, 9}, Case{{2, 3, 2}, {0, 10, 0}, 7},
                          Case{{2, 3, 2}, {15, 10, 0}, 7}, Case{{-1, 0.5f, 1}, {5, 10, 5}, 9.5f}}) {
        SCOPED_TRACE(c.scale.y);
        PhysicsWorld w;
        auto floor = std::make_shared<TriangleMesh>();
        floor->vertices = {{-10, 1, -10}, {10, 1, -10}, {10, 1, 10}, {-10, 1, 10}};
        floor->indices = {0, 2, 1, 0, 3, 2};
        GameObject& g = w.spawn("Floor");
        g.transform().set_local_scale(c.scale);
        g.add_component<MeshCollider>().mesh = std::move(floor);
        w.steps(1);
        RaycastHit hit;
        ASSERT_TRUE(w.physics.raycast(c.from, {0, -1, 0}, 50, hit));
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The scaled floor ends at 10 times the x scale, so 25 times is past its edge in each
        // case; std::abs keeps the mirrored one on the same side.
        EXPECT_FALSE(w.physics.raycast({25 * std::abs(c.scale.x), 10, 0}, {0, -1, 0}, 50, hit));
    }
}

// A mesh made ahead for a collider that never comes does not outlive its owners.
TEST(BulletPhysics, AMeshPreparedButNeverUsedIsStillFreed) {
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh->indices = {0, 2, 1};
    // Watches the mesh without owning it. Whatever the preparation leaves behind must not hold a
    // share either, or the mesh would still be alive once the test lets go of it.
    std::weak_ptr<TriangleMesh> watch = mesh;
    set_mesh_preparer(bullet_mesh_preparer());
    prepare_mesh(mesh);
    mesh.reset();
    EXPECT_TRUE(watch.expired());
    set_mesh_preparer(nullptr);
}

// Scenery is not rebuilt unless it changes, and a new mesh is a change.
TEST(BulletPhysics, ASceneryMeshSwappedForAnotherIsMetWhereTheNewOneLies) {
    PhysicsWorld w;
    // Makes a fresh mesh on each call, with the same number of vertices and triangles whatever the
    // height, so a swap cannot be noticed by counting them.
    const auto floor_at = [](float y) {
        auto mesh = std::make_shared<TriangleMesh>();
        mesh->vertices = {{-10, y, -10}, {10, y, -10}, {10, y, 10}, {-10, y, 10}};
        mesh->indices = {0, 2, 1, 0, 3, 2};
        return mesh;
    };
    auto& terrain = w.spawn("Terrain").add_component<MeshCollider>();
    terrain.mesh = floor_at(0);
    w.steps(2);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, hit));
    EXPECT_NEAR(hit.distance, 10, 1e-3f);
    // The new floor is 4 m up, so the ray shortens from 10 to 6. A tree kept from the old mesh
    // would still answer 10.
    terrain.mesh = floor_at(4);
    w.steps(1);
    ASSERT_TRUE(w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, hit));
    EXPECT_NEAR(hit.distance, 6, 1e-3f);
}

// Scenery is walked for moves only after something up one of its chains changed; whatever
// moves it, it is met at its new place on the very next step. Each case first lets the world
// settle with only a body moving, so the walk is being skipped when the change comes.
struct SceneryMove {
    const char* name;
    // Moves the gate (a box whose top is at y = 1 over x = 0) so that its top ends up over
    // x = 10, possibly over two steps; `holder` and `other` are empty objects in the scene.
    void (*move)(PhysicsWorld& w, GameObject& gate, GameObject& holder, GameObject& other);
};

class SceneryMoveTest : public testing::TestWithParam<SceneryMove> {};

// The gate is 1 m high with its centre at 0.5, so a ray from y = 10 meets its top after 9 m. After
// the move it must be met at x = 10, and the last check makes sure that it is gone from x = 0.
TEST_P(SceneryMoveTest, IsMetAtItsNewPlaceTheNextStep) {
    PhysicsWorld w;
    GameObject& holder = w.spawn("Holder");
    GameObject& other = w.spawn("Other");
    GameObject& gate = w.spawn("Gate", &holder);
    gate.transform().set_local_position({0, 0.5f, 0});
    gate.add_component<BoxCollider>().size = {2, 1, 2};
    w.body("Ball", {-30, 5, 0}, {1, 1, 1});  // falls each step, moving a transform no scenery hangs from
    w.steps(10);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, hit));
    EXPECT_NEAR(hit.distance, 9, 1e-3f);

    GetParam().move(w, gate, holder, other);
    w.steps(1);
    ASSERT_TRUE(w.physics.raycast({10, 10, 0}, {0, -1, 0}, 50, hit)) << GetParam().name;
    EXPECT_NEAR(hit.distance, 9, 1e-3f) << GetParam().name;
    EXPECT_EQ(hit.collider, gate.get_component<BoxCollider>());
    EXPECT_FALSE(w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, hit)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, SceneryMoveTest,
    testing::Values(SceneryMove{"its own object",
                                [](PhysicsWorld&, GameObject& gate, GameObject&, GameObject&) {
                                    gate.transform().set_local_position({10, 0.5f, 0});
                                }},
                    SceneryMove{"its parent",
                                [](PhysicsWorld&, GameObject&, GameObject& holder, GameObject&) {
                                    holder.transform().set_position({10, 0, 0});
                                }},
                    SceneryMove{"its parent turning",
                                [](PhysicsWorld& w, GameObject& gate, GameObject& holder, GameObject&) {
                                    // Set 10 m to the left first, with a few steps to settle
                                    // there, so that the half turn of the parent alone swings the
                                    // gate round to x = 10.
                                    gate.transform().set_local_position({-10, 0.5f, 0});
                                    w.steps(3);
                                    holder.transform().set_rotation(Quat::euler(0, 180, 0));
                                }},
                    SceneryMove{"moved under an object standing elsewhere",
                                [](PhysicsWorld&, GameObject& gate, GameObject&, GameObject& other) {
                                    // The gate keeps its local position, so under a parent at x =
                                    // 10 it lands at x = 10. The parent was moved beforehand, so
                                    // it is the change of parent that has to be noticed.
                                    other.transform().set_position({10, 0, 0});
                                    gate.set_parent(&other, false);
                                }},
                    // The new parent was never up a scenery chain when it is moved a step later.
                    SceneryMove{"moved under another object, which then moves",
                                [](PhysicsWorld& w, GameObject& gate, GameObject&, GameObject& other) {
                                    // The new parent stands at the origin, so this leaves the gate
                                    // where it was. In the steps that follow the physics has to
                                    // take the new parent into the chain it watches, or the later
                                    // move would go unseen.
                                    gate.set_parent(&other, false);
                                    w.steps(3);
                                    other.transform().set_position({10, 0, 0});
                                }},
                    SceneryMove{"its parent moved under an object that then moves",
                                [](PhysicsWorld& w, GameObject&, GameObject& holder, GameObject& other) {
                                    // The change of parent is one level further up: the gate's own
                                    // parent stays the same, but its chain now runs through the
                                    // holder to the other object.
                                    holder.set_parent(&other, false);
                                    w.steps(3);
                                    other.transform().set_position({10, 0, 0});
                                }}),
    case_name);

TEST(BulletPhysics, SceneryIsWalkedForMovesOnlyAfterSomethingUpItsChainsChanged) {
    PhysicsWorld w;
    w.ground();
    GameObject& street = w.spawn("Street");
    for (int i = 0; i < 20; ++i) {
        GameObject& post = w.spawn("Post" + std::to_string(i), &street);
        post.transform().set_local_position({static_cast<float>(i) * 3, 1, 10});
        post.add_component<BoxCollider>();
    }
    Rigidbody& ball = w.body("Ball", {0, 5, 0}, {1, 1, 1});
    // The first steps walk every chain once, and again after a collider is placed afresh (the
    // ground, whose size is set after its collider is made).
    w.steps(2);
    // The baseline covers 21 chains, the ground and 20 posts. It may be higher, because of the
    // walk after the ground is placed afresh, so the later checks measure growth from it.
    const std::uint64_t first = w.physics.scenery_checks();
    EXPECT_GE(first, 21u);
    w.steps(30);  // the ball falls and lands; nothing scenery hangs from changes
    EXPECT_LT(ball.transform().position().y, 4);
    EXPECT_EQ(w.physics.scenery_checks(), first);
    // One post moved: every chain is walked once (the mark says something moved, not what).
    w.find("Post3")->transform().set_local_position({9, 2, 10});
    // Five steps but a single walk: once the chains have been walked, the mark must be cleared
    // until something changes again.
    w.steps(5);
    EXPECT_EQ(w.physics.scenery_checks(), first + 21);
    // Moving the street shifts all 20 posts at once, yet it costs the same one walk of 21 chains,
    // which brings the total to first + 42.
    street.transform().set_position({0, 0, 1});
    w.steps(1);
    EXPECT_EQ(w.physics.scenery_checks(), first + 42);
}

// A shape edited by game code on settled scenery or on a body is met as edited on the next
// step: the shapes are compared only after an edit, and every kind of edit counts.
struct ShapeEdit {
    const char* name;
    // Edits the shapes so that a ray straight down at x = 0 from y = 10 first meets a surface at
    // `expected` height (or nothing, for NAN). Scenery "Post" is a 1 m box on the ground at x = 0;
    // body "Lift" is a kinematic 1 m box at x = 20 and "Ball" a sphere there, all settled.
    float (*edit)(PhysicsWorld& w);
};

class ShapeEditTest : public testing::TestWithParam<ShapeEdit> {};

// The post's box spans y = 0 to 1, so before the edit the ray must stop after 9 m. That proves the
// scene is settled and the ray is aimed at the post, without which an expected miss would mean
// little.
TEST_P(ShapeEditTest, IsMetAsEditedTheNextStep) {
    PhysicsWorld w;
    w.box("Post", {0, 0.5f, 0}, {1, 1, 1});
    GameObject& lift = w.spawn("Lift");
    lift.transform().set_position({20, 0.5f, 0});
    lift.add_component<BoxCollider>();
    lift.add_component<Rigidbody>().is_kinematic = true;
    w.body("Faller", {-30, 5, 0}, {1, 1, 1});  // keeps a body moving while the rest settles
    w.steps(10);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, hit));
    ASSERT_NEAR(hit.distance, 9, 1e-3f);

    const float expected = GetParam().edit(w);
    w.steps(1);
    const bool met = w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, hit);
    if (std::isnan(expected)) {
        EXPECT_FALSE(met) << GetParam().name;
    } else {
        ASSERT_TRUE(met) << GetParam().name;
        EXPECT_NEAR(10 - hit.distance, expected, 0.01f) << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ShapeEditTest,
    testing::Values(ShapeEdit{"scenery box grown",
                              [](PhysicsWorld& w) {
                                  // The box grows about its centre at 0.5, so a height of 3 puts
                                  // the top at 0.5 + 1.5 = 2.
                                  w.find("Post")->get_component<BoxCollider>()->size = Vec3{1, 3, 1};
                                  return 2.0f;
                              }},
                    ShapeEdit{"scenery box centre raised",
                              [](PhysicsWorld& w) {
                                  // The centre goes to 0.5 + 1 = 1.5, and half the height above
                                  // that is 2.
                                  w.find("Post")->get_component<BoxCollider>()->center = Vec3{0, 1, 0};
                                  return 2.0f;
                              }},
                    ShapeEdit{"scenery turned into a trigger",
                              [](PhysicsWorld& w) {
                                  // Rays pass through triggers, and there is no ground in this
                                  // world, so the ray now meets nothing.
                                  w.find("Post")->get_component<BoxCollider>()->set_trigger(true);
                                  return NAN;
                              }},
                    ShapeEdit{"scenery sphere swapped in and grown",
                              [](PhysicsWorld& w) {
                                  GameObject& post = *w.find("Post");
                                  post.get_component<BoxCollider>()->set_enabled(false);
                                  auto& ball = post.add_component<SphereCollider>();
                                  // The new sphere settles first, so that the change of radius is
                                  // an edit to a known shape and not part of its arrival. Its top
                                  // then comes to 0.5 + 2 = 2.5.
                                  w.steps(3);
                                  ball.radius = 2.0f;
                                  return 2.5f;
                              }},
                    ShapeEdit{"scenery capsule laid down",
                              [](PhysicsWorld& w) {
                                  GameObject& post = *w.find("Post");
                                  post.get_component<BoxCollider>()->set_enabled(false);
                                  auto& capsule = post.add_component<CapsuleCollider>();
                                  capsule.radius = 0.25f;
                                  capsule.height = 4.0f;
                                  w.steps(3);  // standing: its top at 0.5 + 2
                                  // Lying along x, the capsule is only as thick as its radius: 0.5
                                  // + 0.25 = 0.75. It still reaches 2 m to either side, so the ray
                                  // at x = 0 meets it.
                                  capsule.direction = Axis::X;
                                  return 0.75f;
                              }},
                    ShapeEdit{"a body's box grown under the ray",
                              [](PhysicsWorld& w) {
                                  w.find("Post")->get_component<BoxCollider>()->set_enabled(false);
                                  w.steps(3);
                                  // The lift stands at x = 20, and 41 m of width reach from -0.5
                                  // to 40.5, just under the ray. The height of 2 puts its top at
                                  // 0.5 + 1 = 1.5.
                                  w.find("Lift")->get_component<BoxCollider>()->size = Vec3{41, 2, 1};
                                  return 1.5f;
                              }},
                    ShapeEdit{"a body's box turned into a trigger",
                              [](PhysicsWorld& w) {
                                  w.find("Post")->get_component<BoxCollider>()->set_enabled(false);
                                  // The box is first stretched under the ray and found there as
                                  // solid, so the miss after the trigger edit can only come from
                                  // that edit.
                                  w.find("Lift")->get_component<BoxCollider>()->size = Vec3{41, 1, 1};
                                  w.steps(3);
                                  RaycastHit solid;
                                  EXPECT_TRUE(w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, solid));
                                  w.find("Lift")->get_component<BoxCollider>()->set_trigger(true);
                                  return NAN;
                              }}),
    case_name);

// A box that counts how often the physics compares its shape.
class CountedBox final : public Collider {
public:
    // Assigning to it has to count as a shape edit, as it does for the engine's own colliders; the
    // test below relies on that when it sets the size.
    ShapeSetting<Vec3> size = Vec3::one();
    // Mutable because has_shape is const and still has to count its calls.
    mutable int compared = 0;
    [[nodiscard]] ColliderShape shape() const override { return {.kind = ShapeKind::Box, .size = size}; }
    // Called by the physics to ask whether the shape it holds is still current. The answer stays
    // truthful, so counting does not alter how the box is treated.
    [[nodiscard]] bool has_shape(const ColliderShape& s) const override {
        ++compared;
        return shape() == s;
    }
};

// The first three steps take the shapes in, and the count is reset after them. From there it must
// stand still while only transforms move, rise after an edit to the ground's shape, and stand
// still again.
TEST(BulletPhysics, ShapesAreComparedOnlyAfterAShapeWasEdited) {
    PhysicsWorld w;
    w.ground();
    auto& post = w.spawn("Post").add_component<CountedBox>();
    Rigidbody& ball = w.body("Ball", {0, 5, 4}, {1, 1, 1});
    w.steps(3);
    post.compared = 0;
    w.steps(20);  // the ball falls: a transform moves, no shape is edited
    EXPECT_LT(ball.transform().position().y, 4.5f);
    EXPECT_EQ(post.compared, 0);
    // An edit elsewhere has every shape compared again, and then none once more.
    w.find("Ground")->get_component<BoxCollider>()->size = Vec3{900, 1, 900};
    w.steps(3);
    const int after_edit = post.compared;
    EXPECT_GE(after_edit, 1);
    w.steps(20);
    EXPECT_EQ(post.compared, after_edit);
    // Edits the counted box itself: 2 m high and centred at the origin, its top is at y = 1, so
    // the ray measures 9.
    post.size = Vec3{2, 2, 2};
    w.steps(1);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.raycast({0, 10, 0}, {0, -1, 0}, 50, hit));
    EXPECT_NEAR(hit.distance, 9, 1e-3f);
}

// A kinematic body left where it is goes to sleep in the world; what falls on it must still
// land on it, and it must follow its transform when moved again.
TEST(BulletPhysics, AKinematicBodyAtRestHoldsUpWhatFallsOnItAndFollowsWhenMoved) {
    PhysicsWorld w;
    GameObject& table = w.spawn("Table");
    table.add_component<BoxCollider>().size = {4, 1, 4};
    table.add_component<Rigidbody>().is_kinematic = true;
    w.run_for(1);
    GameObject& ball = w.spawn_inactive("Ball");
    ball.transform().set_position({0, 3, 0});
    ball.add_component<SphereCollider>().radius = 0.5f;
    ball.add_component<Rigidbody>();
    ball.set_active(true);
    w.run_for(2);
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.05f);
    table.transform().set_position({20, 0, 0});
    w.steps(1);
    RaycastHit hit;
    ASSERT_TRUE(w.physics.raycast({20, 10, 0}, {0, -1, 0}, 50, hit));
    EXPECT_EQ(hit.collider, table.get_component<BoxCollider>());
}

// Index 7 with three vertices would have the triangles read past the end of the array. The whole
// collider is refused, so the static count stays at 0, and the log says why.
TEST(BulletPhysics, AMeshWithIndicesPastItsVerticesIsLeftOutWithALogLine) {
    PhysicsWorld w;
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh->indices = {0, 1, 7};
    w.spawn("Broken").add_component<MeshCollider>().mesh = mesh;
    w.steps(2);
    EXPECT_EQ(w.physics.static_collider_count(), 0u);
    EXPECT_TRUE(w.log.contains("indexes past its 3 vertices"));
}

// The static count is the ground plus the crate for as long as the crate has no active body.
// Adding the body takes its collider over at once, before any step, and disabling the body hands
// it back to the static side.
TEST(BulletPhysics, ACollidersHomeFollowsItsBodyBeingAddedAndRemoved) {
    PhysicsWorld w;
    w.ground();
    GameObject& g = w.spawn("Crate");
    g.transform().set_position({0, 5, 0});
    g.add_component<BoxCollider>();
    EXPECT_EQ(w.physics.static_collider_count(), 2u);
    auto& rb = g.add_component<Rigidbody>();
    EXPECT_EQ(w.physics.static_collider_count(), 1u);
    w.run_for(2);
    EXPECT_NEAR(g.transform().position().y, 0.5f, 0.05f);
    rb.set_enabled(false);
    EXPECT_EQ(w.physics.static_collider_count(), 2u);
}

// A NAN taken into a step would turn the position into NAN as well, and adding further steps could
// not bring it back. The body is therefore stopped, with its velocity exactly zero and its
// position still finite.
TEST(BulletPhysics, ANonFiniteVelocityStopsTheBodyWithALogLine) {
    PhysicsWorld w;
    Rigidbody& rb = w.body("Crate", {0, 5, 0}, {1, 1, 1});
    rb.use_gravity = false;
    rb.set_velocity({NAN, 0, 0});
    w.steps(2);
    EXPECT_TRUE(std::isfinite(rb.transform().position().x));
    EXPECT_EQ(rb.velocity(), Vec3{});
    EXPECT_TRUE(w.log.contains("non-finite"));
}

class BadMass : public testing::TestWithParam<float> {};

// Bullet treats a body of zero mass as static, so without the replacement that crate would hang at
// y = 3 instead of coming to rest at 0.5. The log line is counted over two seconds of steps, which
// shows that the warning is not repeated on each one.
TEST_P(BadMass, IsReplacedByOneWithASingleLogLine) {
    PhysicsWorld w;
    w.ground();
    Rigidbody& rb = w.body("Crate", {0, 3, 0}, {1, 1, 1}, GetParam());
    w.run_for(2);
    EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(w.log.count("using 1"), 1);
}

INSTANTIATE_TEST_SUITE_P(Masses, BadMass, testing::Values(0.0f, -5.0f, NAN));

// The crate is destroyed while its overlap with the zone is still on record. The steps afterwards
// must neither touch the dead collider nor report it again, and the log's handle to it must read
// as empty.
TEST(BulletPhysics, DestroyingABodyInsideATriggerIsSafe) {
    PhysicsWorld w;
    GameObject& zone = w.box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& log = zone.add_component<TriggerLog>();
    Rigidbody& rb = w.body("Crate", {0, 0, 0}, {1, 1, 1});
    rb.use_gravity = false;
    w.steps(2);
    w.engine.destroy(rb.game_object());
    w.steps(3);
    EXPECT_EQ(log.entries.size(), 1u);
    EXPECT_FALSE(log.entries[0]);
}

}  // namespace
}  // namespace pc
