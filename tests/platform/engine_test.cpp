/*
 * Runs the engine frame by frame through TestWorld::step and checks the order of component
 * callbacks, when creation and destruction take effect, how transforms combine along the tree and
 * what the lookups return. Within a frame, starts come first, then updates, then late updates, and
 * at the end the removal of what was destroyed. Adding a component or switching it on or off calls
 * it at once, without waiting for a frame. Many tests compare whole sequences of such calls, and
 * clear the list before the part they are about.
 */
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace pc {
namespace {

using Calls = std::vector<std::string>;

// Logs the callbacks it overrides as id and name, for example "r.awake", into a list owned by the
// test. Recorders share that list by reference, so the calls of several components appear in their
// true order.
class Recorder final : public Component {
public:
    explicit Recorder(Calls& calls, std::string id = "r") : calls_(calls), id_(std::move(id)) {}
    std::function<void()> on_update;

private:
    void awake() override { calls_.push_back(id_ + ".awake"); }
    void on_enable() override { calls_.push_back(id_ + ".enable"); }
    void on_disable() override { calls_.push_back(id_ + ".disable"); }
    void start() override { calls_.push_back(id_ + ".start"); }
    void update() override {
        // Logged before the hook runs, so whatever the hook causes stands after this entry. The
        // hook lets a test act in the middle of the update pass.
        calls_.push_back(id_ + ".update");
        if (on_update) on_update();
    }
    void late_update() override { calls_.push_back(id_ + ".late"); }
    void fixed_update() override { calls_.push_back(id_ + ".fixed"); }
    void on_destroy() override { calls_.push_back(id_ + ".destroy"); }

    Calls& calls_;
    std::string id_;
};

TEST(Engine, ComponentOnActiveObjectAwakesAndEnablesAtOnceThenStartsBeforeFirstUpdate) {
    Calls calls;  // outlives the world, whose teardown still records
    test::TestWorld w;
    w.spawn("a").add_component<Recorder>(calls);
    EXPECT_EQ(calls, (Calls{"r.awake", "r.enable"}));
    w.step(1, 0.01);  // under one fixed step
    EXPECT_EQ(calls, (Calls{"r.awake", "r.enable", "r.start", "r.update", "r.late"}));
}

TEST(Engine, AwakeWaitsForFirstActivationAndRunsOnce) {
    Calls calls;  // outlives the world, whose teardown still records
    test::TestWorld w;
    GameObject& parent = w.spawn_inactive("parent");
    GameObject& child = w.spawn("child", &parent);
    child.add_component<Recorder>(calls);
    w.step();
    EXPECT_TRUE(calls.empty());
    // Callbacks run inside set_active, with no frame needed. The second activation gives another
    // enable but no awake, and there is no start because no frame follows.
    parent.set_active(true);
    parent.set_active(false);
    parent.set_active(true);
    EXPECT_EQ(calls, (Calls{"r.awake", "r.enable", "r.disable", "r.enable"}));
}

TEST(Engine, ActiveInHierarchyNeedsEveryAncestor) {
    test::TestWorld w;
    GameObject& a = w.spawn("a");
    GameObject& b = w.spawn("b", &a);
    GameObject& c = w.spawn("c", &b);
    b.set_active(false);
    EXPECT_TRUE(c.active_self());
    EXPECT_FALSE(c.active_in_hierarchy());
    EXPECT_TRUE(a.active_in_hierarchy());
}

TEST(Engine, DisabledComponentIsNotStartedUntilEnabled) {
    Calls calls;  // outlives the world, whose teardown still records
    test::TestWorld w;
    auto& r = w.spawn("a").add_component<Recorder>(calls);
    // Switched off before its first frame, so start is still owed when it is enabled two frames
    // later.
    r.set_enabled(false);
    calls.clear();
    w.step(2, 0.01);
    EXPECT_TRUE(calls.empty());
    r.set_enabled(true);
    w.step(1, 0.01);
    EXPECT_EQ(calls, (Calls{"r.enable", "r.start", "r.update", "r.late"}));
}

// A pass calls the components live when it reaches them, in creation order, however many of
// them are off and whatever an earlier call switched on or off.
TEST(Engine, APassCallsWhatIsLiveWhenItGetsThereAmongManyOff) {
    Calls calls;  // outlives the world, whose teardown still records
    test::TestWorld w;
    std::vector<Recorder*> r;
    for (int i = 0; i < 150; ++i)
        r.push_back(&w.spawn("o" + std::to_string(i)).add_component<Recorder>(calls, std::to_string(i)));
    w.step(1, 0.01);
    // Only 3, 40, 70 and 140 are on when the pass begins. While 3 updates, it switches on 10 and
    // 100, which lie ahead and get their update in this pass, and switches off 40 and 140 before
    // they are reached. 1 lies behind and misses the update, but the late pass starts from the
    // front again and calls it first.
    for (int i = 0; i < 150; ++i) r[i]->set_enabled(i == 3 || i == 40 || i == 70 || i == 140);
    r[3]->on_update = [&] {
        for (int i : {10, 100}) r[i]->set_enabled(true);  // further on: called this pass
        for (int i : {40, 140}) r[i]->set_enabled(false);
        r[1]->set_enabled(true);  // already passed: from the next pass on
    };
    calls.clear();
    w.step(1, 0.01);
    Calls passes;
    // Switching logs enable and disable too; only the calls made by the two passes are compared.
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(passes),
                 [](const std::string& c) { return c.ends_with(".update") || c.ends_with(".late"); });
    EXPECT_EQ(passes, (Calls{"3.update", "10.update", "70.update", "100.update", "1.late", "3.late",
                             "10.late", "70.late", "100.late"}));
}

TEST(Engine, FixedStepsFollowScaledTime) {
    Calls calls;  // outlives the world, whose teardown still records
    test::TestWorld w;
    w.spawn("a").add_component<Recorder>(calls);
    w.step(1, 0.001);  // start
    calls.clear();
    // The 0.001 s of the frame before was too short for a fixed step and is carried over, not
    // lost.
    w.step(1, 0.1);  // 0.101 s of scaled time in all: five fixed steps
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.fixed"), 5);
    calls.clear();
    w.engine.time().set_time_scale(0);
    w.step(10, 0.1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.fixed"), 0);
}

TEST(Engine, ClocksCapDeltaAndScale) {
    test::TestWorld w;
    w.engine.time().set_time_scale(0.5f);
    w.step(1, 1.0);
    const Clock& c = w.engine.time();
    // A frame of 1 s is cut to 1/3 s before scaling, and half of that is 1/6 s, so a long stall
    // cannot become one huge step. Real time is neither cut nor scaled.
    EXPECT_NEAR(c.unscaled_delta_time(), 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(c.delta_time(), 1.0 / 6.0, 1e-6);
    EXPECT_NEAR(c.time(), 1.0 / 6.0, 1e-6);
    EXPECT_NEAR(c.real_time(), 1.0, 1e-9);
}

TEST(Engine, DestroyIsDeferredToEndOfFrameAndHandlesReadAsGone) {
    Calls calls;  // outlives the world, whose teardown still records
    test::TestWorld w;
    GameObject& a = w.spawn("a");
    auto& r = a.add_component<Recorder>(calls);
    // A Ref turns false once its object is gone, whereas the plain references a and r must not be
    // used after the second step.
    Ref<GameObject> obj = &a;
    Ref<Recorder> comp = &r;
    w.step(1, 0.004);
    calls.clear();
    r.on_update = [&] {
        w.engine.destroy(a);
        EXPECT_TRUE(obj);  // still there for the rest of the frame
    };
    w.step(1, 0.004);
    // Destroyed in its own update, the component still gets its late update; disable and destroy
    // follow when the frame ends.
    EXPECT_EQ(calls, (Calls{"r.update", "r.late", "r.disable", "r.destroy"}));
    EXPECT_FALSE(obj);
    EXPECT_FALSE(comp);
    EXPECT_EQ(w.find("a"), nullptr);
}

TEST(Engine, DestroyingParentDestroysChildren) {
    Calls calls;  // outlives the world, whose teardown still records
    test::TestWorld w;
    GameObject& p = w.spawn("p");
    w.spawn("c", &p).add_component<Recorder>(calls, "child");
    w.engine.destroy(p);
    w.step();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "child.destroy"), calls.end());
    EXPECT_EQ(w.find("c"), nullptr);
}

TEST(Engine, ComponentCreatedDuringUpdateStartsNextFrame) {
    Calls calls;  // outlives the world, whose teardown still records
    test::TestWorld w;
    auto& r = w.spawn("a").add_component<Recorder>(calls, "first");
    w.step(1, 0.004);
    bool spawned = false;
    r.on_update = [&] {
        // The hook runs in each update of the first recorder; exchange returns false just the
        // first time, so a single object is created.
        if (std::exchange(spawned, true)) return;
        w.spawn("b").add_component<Recorder>(calls, "second");
    };
    calls.clear();
    w.step(1, 0.004);
    // awake and enable run within add_component, but the new component gets no late update this
    // frame, since its start has yet to come. In the next frame both wait for that start before
    // the first update.
    EXPECT_EQ(calls, (Calls{"first.update", "second.awake", "second.enable", "first.late"}));
    calls.clear();
    w.step(1, 0.004);
    EXPECT_EQ(calls, (Calls{"second.start", "first.update", "second.update", "first.late", "second.late"}));
}

TEST(Engine, WorldTransformFollowsParents) {
    test::TestWorld w;
    GameObject& p = w.spawn("p");
    GameObject& c = w.spawn("c", &p);
    p.transform().set_position({10, 0, 0});
    p.transform().set_rotation(Quat::euler(0, 90, 0));
    p.transform().set_local_scale({2, 2, 2});
    c.transform().set_local_position({0, 0, 1});
    // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned by 90 degrees about y to (2, 0, 0)
    // and moved by the parent's (10, 0, 0), which makes x = 12.
    Vec3 pos = c.transform().position();
    EXPECT_NEAR(pos.x, 12, 1e-4);
    EXPECT_NEAR(pos.y, 0, 1e-4);
    EXPECT_NEAR(pos.z, 0, 1e-4);
    // The other way round: 5 above the parent is 5 / 2 = 2.5 in local units, because of the
    // parent's scale.
    c.transform().set_position({10, 5, 0});
    EXPECT_NEAR(c.transform().local_position().y, 2.5f, 1e-4);
    Vec3 fwd = c.transform().forward();
    EXPECT_NEAR(fwd.x, 1, 1e-4);
}

// A child's world rotation is read again after its grandparent turns, after its own turn and
// after it is moved under another parent, never an earlier answer.
TEST(Engine, WorldRotationFollowsEveryChangeUpTheChain) {
    test::TestWorld w;
    GameObject& g = w.spawn("g");
    GameObject& p = w.spawn("p", &g);
    GameObject& other = w.spawn("other");
    GameObject& c = w.spawn("c", &p);
    const auto yaw = [&] { return c.transform().rotation().euler_angles().y; };
    // Read once before any turn, so a result kept from here would show up in the next check. All
    // turns are about y, so the angles simply add: 30, then 30 + 20, then 30 + 20 + 10.
    EXPECT_NEAR(yaw(), 0, 1e-3);
    g.transform().set_rotation(Quat::euler(0, 30, 0));
    EXPECT_NEAR(yaw(), 30, 1e-3);
    p.transform().set_local_rotation(Quat::euler(0, 20, 0));
    EXPECT_NEAR(yaw(), 50, 1e-3);
    c.transform().set_local_rotation(Quat::euler(0, 10, 0));
    EXPECT_NEAR(yaw(), 60, 1e-3);
    other.transform().set_rotation(Quat::euler(0, 90, 0));
    // Passing false keeps the local rotation of 10 instead of the world rotation of 60, so the new
    // parent's 90 gives 100.
    c.set_parent(&other, false);
    EXPECT_NEAR(yaw(), 100, 1e-3);
}

class Tag : public Component {};
class SpecialTag final : public Tag {};

// The components of a type are kept by type rather than found by walking every object, yet
// come back as a walk would give them: in tree order, derived types too, none on an inactive
// object or destroyed, in their new place after a move or a sibling reorder.
TEST(Engine, ObjectsOfATypeComeInTreeOrderWhateverTheirHistory) {
    test::TestWorld w;
    GameObject& a = w.spawn("a");
    GameObject& b = w.spawn("b");
    GameObject& b1 = w.spawn("b1", &b);
    GameObject& off = w.spawn_inactive("off");
    GameObject& under_off = w.spawn("under_off", &off);
    GameObject& gone = w.spawn("gone", &a);
    // Added in a different order from the tree's, b1 before b before a, so a result in order of
    // creation would fail below.
    Tag* in_b1 = &b1.add_component<SpecialTag>();
    Tag* in_b = &b.add_component<Tag>();
    Tag* in_a = &a.add_component<Tag>();
    Tag* in_a_second = &a.add_component<SpecialTag>();
    off.add_component<Tag>();
    under_off.add_component<Tag>();
    Tag* dropped = &gone.add_component<Tag>();
    const auto names = [&] {
        std::vector<std::string> out;
        for (Tag* t : w.engine.find_objects_of_type<Tag>())
            out.push_back(t->game_object().name() + (dynamic_cast<SpecialTag*>(t) ? "*" : ""));
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "a*", "gone", "b", "b1*"}));
    EXPECT_EQ(w.engine.find_object_of_type<SpecialTag>(), in_a_second);
    EXPECT_EQ(w.engine.find_object_of_type<Tag>(), in_a);

    w.engine.destroy(*dropped);
    w.step();
    // b moves to the front, and b1 leaves it for a, so its tag now follows a's own two. Switching
    // off on brings in both its own tag and that of its child.
    b.set_as_first_sibling();
    b1.set_parent(&a);
    off.set_active(true);
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "a", "a*", "b1*", "off", "under_off"}));
    EXPECT_EQ(w.engine.find_object_of_type<Tag>(), in_b);
    EXPECT_EQ(
        w.engine.find_objects_of_type<SpecialTag>(),
        (std::vector<SpecialTag*>{static_cast<SpecialTag*>(in_a_second), static_cast<SpecialTag*>(in_b1)}));

    // Many removals close the lists up; what is left is still found.
    for (int i = 0; i < 50; ++i) w.spawn("filler" + std::to_string(i)).add_component<Tag>();
    // Destruction waits for the step, so the objects stay valid while the loop goes through them.
    for (GameObject* g : w.engine.active_scene().all_objects())
        if (g->name().starts_with("filler")) w.engine.destroy(*g);
    w.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "a", "a*", "b1*", "off", "under_off"}));
}

// Only a change to a marked transform raises the marked-change stamp: its own setters or a
// new parent, never a change elsewhere (not even to its children).
TEST(Engine, OnlyAChangeToAMarkedTransformRaisesTheMarkedChangeStamp) {
    test::TestWorld w;
    GameObject& marked = w.spawn("marked");
    GameObject& child = w.spawn("child", &marked);
    GameObject& other = w.spawn("other");
    marked.transform().mark_watched();
    // The stamp is shared by all transforms, so it is read right before and after one change;
    // whether it moved counts, not by how much.
    const auto raised_by = [&](auto&& change) {
        const std::uint64_t before = Transform::marked_change_stamp();
        change();
        return Transform::marked_change_stamp() != before;
    };
    EXPECT_FALSE(raised_by([&] { other.transform().set_position({1, 2, 3}); }));
    EXPECT_FALSE(raised_by([&] { child.transform().set_local_rotation(Quat::euler(0, 10, 0)); }));
    EXPECT_TRUE(raised_by([&] { marked.transform().set_local_position({0, 1, 0}); }));
    EXPECT_TRUE(raised_by([&] { marked.transform().set_local_scale({2, 2, 2}); }));
    EXPECT_TRUE(raised_by([&] { marked.set_parent(&other); }));
    // other is the parent of marked by now, so this moves marked in the world, yet the stamp
    // stays. It says nothing about a world position that changed through an ancestor.
    EXPECT_FALSE(raised_by([&] { other.transform().set_position({0, 0, 0}); }));
}

TEST(Engine, ReparentingKeepsWorldPosition) {
    test::TestWorld w;
    GameObject& a = w.spawn("a");
    GameObject& b = w.spawn("b");
    a.transform().set_position({3, 0, 0});
    b.transform().set_position({0, 4, 0});
    b.set_parent(&a);
    EXPECT_NEAR(b.transform().position().y, 4, 1e-5);
    // By default set_parent keeps the world position, so under a parent at x = 3 a world x of 0
    // becomes -3.
    EXPECT_NEAR(b.transform().local_position().x, -3, 1e-5);
    EXPECT_EQ(a.child(0), &b);
}

TEST(Engine, SiblingOrderCanBeChanged) {
    test::TestWorld w;
    GameObject& p = w.spawn("p");
    GameObject& x = w.spawn("x", &p);
    GameObject& y = w.spawn("y", &p);
    GameObject& z = w.spawn("z", &p);
    // The order x, y, z becomes z, x, y here and then z, y, x.
    z.set_as_first_sibling();
    x.set_as_last_sibling();
    EXPECT_EQ(p.child(0), &z);
    EXPECT_EQ(p.child(1), &y);
    EXPECT_EQ(p.child(2), &x);
    EXPECT_EQ(p.find_child("y"), &y);
}

TEST(Engine, FindPrefersActiveObjectsAndTagsFindOnlyActive) {
    test::TestWorld w;
    GameObject& hidden = w.spawn("Panel");
    hidden.set_active(false);
    hidden.set_tag("Player");
    // By name, an inactive object is found only as long as no active one has that name; the later
    // Panel wins because it is active.
    EXPECT_EQ(w.find("Panel"), &hidden);
    GameObject& shown = w.spawn("Panel");
    EXPECT_EQ(w.find("Panel"), &shown);
    EXPECT_EQ(w.engine.find_with_tag("Player"), nullptr);
    hidden.set_active(true);
    EXPECT_EQ(w.engine.find_with_tag("Player"), &hidden);
}

TEST(Engine, MainThreadQueueRunsPostedWorkAtFrameStart) {
    test::TestWorld w;
    int runs = 0;
    // The work is posted from another thread but runs in step on this one, so the plain int needs
    // no lock. The join makes sure the post has happened before the first check.
    std::thread t([&] { w.engine.main_thread().post([&] { ++runs; }); });
    t.join();
    EXPECT_EQ(runs, 0);
    w.step();
    EXPECT_EQ(runs, 1);
}

TEST(Engine, TriggerReachesOnlyActiveEnabledComponents) {
    struct Sensor final : Component {
        int hits = 0;
        void on_trigger_enter(Collider&) override { ++hits; }
    };
    test::TestWorld w;
    GameObject& zone = w.spawn("zone");
    auto& s = zone.add_component<Sensor>();
    auto& other = w.spawn("bike").add_component<Collider>();
    w.trigger_enter(zone, other);
    s.set_enabled(false);
    // A disabled component gets no trigger call, so the count stays at the 1 from the first.
    w.trigger_enter(zone, other);
    EXPECT_EQ(s.hits, 1);
}

}  // namespace
}  // namespace pc
