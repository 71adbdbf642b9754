/*
 * Checks the activator that switches objects on and off by their distance from the player, and the
 * component that registers objects with it. Registered objects wait in `addList` and are merged
 * into `activatorItems` between walks; each pass then visits one entry at a time with a short wait
 * after it. Tests therefore count passes, not frames, and wait for a later pass to be sure that an
 * earlier one has visited its whole list. The timing also decides which entries have been seen
 * when a test destroys or moves something.
 */
#include "world/item_activator.hpp"

#include "support/test_world.hpp"
#include "world/disable_if_far_away.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace pc {
namespace {

// An activator 10 m around a player at the origin, with its first (empty) pass under way.
struct ActivatorFixture {
    test::TestWorld w;
    GameObject* playerObject = nullptr;
    ItemActivator* activator = nullptr;

    ActivatorFixture() {
        playerObject = &w.spawn("Player");
        GameObject& g = w.spawn_inactive("ItemActivator");
        activator = &g.add_component<ItemActivator>();
        activator->distanceFromPlayer = 10;
        activator->player = playerObject;
        g.set_active(true);
        // Starts pass 1 with nothing registered, so objects a test adds afterwards are first
        // walked in pass 2.
        w.step();
    }

    GameObject& place(const char* name, Vec3 at, bool active) {
        GameObject& g = w.spawn(name);
        g.transform().set_position(at);
        g.set_active(active);
        return g;
    }

    // Goes into the waiting list, as a registration in the game does; the walked list stays
    // unchanged until the next merge.
    void register_object(GameObject& g) { activator->addList.push_back(ActivatorItem{&g}); }

    // Steps until the pass numbered `n` (from 1) has begun; false if it never does.
    bool run_until_pass(int n, int max_frames = 1000) {
        // The frame limit turns an activator that has stopped into a failed check instead of an
        // endless loop.
        for (int i = 0; i < max_frames && activator->passes_started() < n; ++i) w.step();
        return activator->passes_started() >= n;
    }

    [[nodiscard]] bool listed(const GameObject& g) const {
        for (const ActivatorItem& e : activator->activatorItems)
            if (e.item == &g) return true;
        return false;
    }
};

struct DistanceCase {
    const char* name;
    Vec3 at;
    bool active;
};

TEST(ItemActivator, SwitchesEachObjectByItsDistanceWithTheRadiusItselfCountingAsNear) {
    // The next float above 10, so the case fails if the comparison has any slack at the radius.
    const float hair = std::nextafter(10.0f, std::numeric_limits<float>::infinity());
    // The diagonal case is exact as well: 6² + 8² = 100, a distance of 10.
    const std::vector<DistanceCase> cases = {
        {"exactly at the radius", {10, 0, 0}, true}, {"a hair farther", {hair, 0, 0}, false},
        {"diagonal at the radius", {6, 0, 8}, true}, {"behind and just beyond", {0, 0, -10.01f}, false},
        {"on the player", {0, 0, 0}, true},          {"far above", {0, 50, 0}, false},
    };
    ActivatorFixture f;
    std::vector<GameObject*> objects;
    for (const auto& c : cases) {
        // Each object starts in the state opposite to the expected one, so an activator that did
        // nothing would fail all the cases.
        objects.push_back(&f.place(c.name, c.at, !c.active));  // start in the wrong state
        f.register_object(*objects.back());
    }
    ASSERT_TRUE(f.run_until_pass(3));  // pass 2 walked every merged entry
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(objects[i]->active_self(), cases[i].active) << cases[i].name;
}

TEST(ItemActivator, FollowsThePlayerAndKeepsInactiveObjectsListed) {
    ActivatorFixture f;
    GameObject& shop = f.place("Shop", {30, 0, 0}, true);
    f.register_object(shop);
    ASSERT_TRUE(f.run_until_pass(3));
    EXPECT_FALSE(shop.active_self());
    EXPECT_TRUE(f.listed(shop));

    // The shop at x = 30 is now 5 m away and within the radius of 10.
    f.playerObject->transform().set_position({25, 0, 0});
    // The first entry is handled in the same frame in which its pass begins, so reaching pass 4 is
    // enough for a list of one.
    ASSERT_TRUE(f.run_until_pass(4));
    EXPECT_TRUE(shop.active_self());
}

TEST(ItemActivator, HandlesOneEntryPerStepWithAWaitBetween) {
    ActivatorFixture f;
    std::vector<GameObject*> far;
    for (int i = 0; i < 4; ++i) {
        far.push_back(&f.place("Far", {100, 0, 0}, true));
        f.register_object(*far.back());
    }
    ASSERT_TRUE(f.run_until_pass(2));
    // At 60 frames a second each 0.01 s wait ends in the next frame.
    for (int done = 1; done <= 4; ++done) {
        // The first count is taken before any step: one object is already off because the pass
        // began with it.
        int inactive = 0;
        for (GameObject* g : far) inactive += g->active_self() ? 0 : 1;
        EXPECT_EQ(inactive, done) << "after " << done << " step(s)";
        f.w.step();
    }
}

TEST(ItemActivator, ObjectRegisteredDuringAWalkIsFirstSwitchedInTheNextPass) {
    ActivatorFixture f;
    for (int i = 0; i < 3; ++i) f.register_object(f.place("Near", {1, 0, 0}, false));
    ASSERT_TRUE(f.run_until_pass(2));
    ASSERT_TRUE(f.activator->walking());

    GameObject& late = f.place("Late", {100, 0, 0}, true);  // far: a pass switches it off
    f.register_object(late);
    // Runs through the rest of pass 2. The late object must stay both switched on and unlisted
    // until that pass is over.
    while (f.activator->passes_started() == 2) {
        EXPECT_TRUE(late.active_self()) << "touched by the walk that was running";
        EXPECT_FALSE(f.listed(late)) << "walked list changed during a walk";
        f.w.step();
    }
    EXPECT_TRUE(f.listed(late));
    EXPECT_TRUE(f.activator->addList.empty());
    // The late object is the last of four entries in pass 3, so its turn is certain to be over
    // only when pass 4 begins.
    ASSERT_TRUE(f.run_until_pass(4));
    EXPECT_FALSE(late.active_self());
}

TEST(ItemActivator, DestroyedObjectIsDroppedAtTheEndOfThePassThatFindsItAndOnlyOnce) {
    ActivatorFixture f;
    GameObject& a = f.place("A", {100, 0, 0}, true);
    GameObject& b = f.place("B", {100, 0, 0}, true);
    GameObject& c = f.place("C", {100, 0, 0}, true);
    for (GameObject* g : {&a, &b, &c}) f.register_object(*g);
    ASSERT_TRUE(f.run_until_pass(3));
    ASSERT_EQ(f.activator->activatorItems.size(), 3u);

    // Pass 3 has just visited A; C goes at the end of the next frame, before its turn.
    f.w.engine.destroy(c);
    while (f.activator->walking()) {
        EXPECT_EQ(f.activator->activatorItems.size(), 3u) << "removed during the walk";
        f.w.step();
    }
    // Size 2 here means that the entry was taken out once the walk was over; the order of A and B
    // is kept.
    ASSERT_TRUE(f.run_until_pass(4));
    ASSERT_EQ(f.activator->activatorItems.size(), 2u);
    EXPECT_TRUE(f.activator->activatorItems[0].item == &a);
    EXPECT_TRUE(f.activator->activatorItems[1].item == &b);

    // The two that are left are still switched, and nothing else leaves the list.
    f.playerObject->transform().set_position({100, 0, 0});
    // Several more passes: a removal that was not cleared after use would take further entries out
    // here.
    ASSERT_TRUE(f.run_until_pass(7));
    EXPECT_EQ(f.activator->activatorItems.size(), 2u);
    EXPECT_TRUE(a.active_self());
    EXPECT_TRUE(b.active_self());
}

TEST(ItemActivator, RemovalTakesOutTheEntryFoundGoneAndNotAnotherGoneOne) {
    ActivatorFixture f;
    GameObject& a = f.place("A", {100, 0, 0}, true);
    GameObject& b = f.place("B", {100, 0, 0}, true);
    GameObject& c = f.place("C", {100, 0, 0}, true);
    for (GameObject* g : {&a, &b, &c}) f.register_object(*g);
    ASSERT_TRUE(f.run_until_pass(3));
    // Pass 3 has just visited A. A and C go together; the walk finds only C gone.
    ActivatorItem a_entry = f.activator->activatorItems[0];
    f.w.engine.destroy(a);
    f.w.engine.destroy(c);
    ASSERT_TRUE(f.run_until_pass(4));
    ASSERT_EQ(f.activator->activatorItems.size(), 2u);
    // A had its turn in pass 3 before it was destroyed, so its entry outlives that pass although
    // the object is gone. Pass 4 finds it, and by pass 5 it has left the list.
    EXPECT_TRUE(f.activator->activatorItems[0] == a_entry);
    EXPECT_TRUE(f.activator->activatorItems[1].item == &b);
    ASSERT_TRUE(f.run_until_pass(5));
    ASSERT_EQ(f.activator->activatorItems.size(), 1u);
    EXPECT_TRUE(f.activator->activatorItems[0].item == &b);
}

TEST(ItemActivator, ObjectGoneBeforeTheMergeNeverEntersTheList) {
    ActivatorFixture f;
    GameObject& kept = f.place("Kept", {1, 0, 0}, false);
    GameObject& gone = f.place("Gone", {1, 0, 0}, false);
    f.register_object(kept);
    f.register_object(gone);
    // Destroyed while still waiting in `addList`, so the merge before pass 2 has to leave it out.
    f.w.engine.destroy(gone);
    ASSERT_TRUE(f.run_until_pass(2));
    ASSERT_EQ(f.activator->activatorItems.size(), 1u);
    EXPECT_TRUE(f.listed(kept));
}

TEST(ItemActivator, WithNothingRegisteredKeepsCyclingQuietly) {
    ActivatorFixture f;
    int before = f.activator->passes_started();
    f.w.step(20);
    // An empty pass is two short waits: one frame each at 60 frames a second.
    EXPECT_EQ(f.activator->passes_started() - before, 10);
    EXPECT_FALSE(f.activator->walking());
    EXPECT_TRUE(f.w.log.lines().empty());
}

TEST(ItemActivator, AbandonedWalkReleasesItsPosition) {
    ActivatorFixture f;
    for (int i = 0; i < 5; ++i) f.register_object(f.place("Item", {1, 0, 0}, false));
    ASSERT_TRUE(f.run_until_pass(2));
    // Two of the five entries have been visited now, which leaves the walk well under way when the
    // object is switched off.
    f.w.step();
    ASSERT_TRUE(f.activator->walking());
    f.activator->game_object().set_active(false);
    EXPECT_FALSE(f.activator->walking());
}

TEST(ItemActivator, StandsStillWhileTheGameClockIsStopped) {
    ActivatorFixture f;
    std::vector<GameObject*> far;
    for (int i = 0; i < 5; ++i) {
        far.push_back(&f.place("Far", {100, 0, 0}, true));
        f.register_object(*far.back());
    }
    ASSERT_TRUE(f.run_until_pass(2));
    f.w.engine.time().set_time_scale(0);
    // The waits run on game time, so with a scale of 0 sixty frames do not finish even one. The
    // single inactive object is the one handled in the frame in which pass 2 began.
    f.w.step(60);
    int inactive = 0;
    for (GameObject* g : far) inactive += g->active_self() ? 0 : 1;
    EXPECT_EQ(inactive, 1);
    EXPECT_EQ(f.activator->passes_started(), 2);
    f.w.engine.time().set_time_scale(1);
    ASSERT_TRUE(f.run_until_pass(3));
    for (GameObject* g : far) EXPECT_FALSE(g->active_self());
}

TEST(ItemActivator, WithoutAPlayerLeavesObjectsAsTheyAreAndSaysSoOnce) {
    ActivatorFixture f;
    f.activator->player = nullptr;
    GameObject& far = f.place("Far", {100, 0, 0}, true);
    f.register_object(far);
    // Passes 2 to 4 each meet the object without a player, yet the warning may appear only once.
    ASSERT_TRUE(f.run_until_pass(5));
    EXPECT_TRUE(far.active_self());
    EXPECT_EQ(f.w.log.count(LogLevel::Warning, "has no player"), 1);
}

TEST(DisableIfFarAway, RegistersItsObjectATenthOfASecondAfterItStarts) {
    ActivatorFixture f;
    GameObject& lamp = f.place("Lamp", {100, 0, 0}, true);
    auto& reg = lamp.add_component<DisableIfFarAway>();
    f.w.step();  // starts
    EXPECT_TRUE(reg.activationScript == f.activator);
    EXPECT_TRUE(reg.itemActivatorObject == &f.activator->game_object());
    // Half of the delay: nothing may be registered yet. The 0.06 s that follow bring the total to
    // 0.11 s, just past the tenth of a second.
    f.w.run_for(0.05);
    EXPECT_TRUE(f.activator->addList.empty());
    f.w.run_for(0.06);
    // Counts both lists because a merge may already have moved the entry from one to the other.
    ASSERT_EQ(f.activator->addList.size() + f.activator->activatorItems.size(), 1u);
    // Twelve frames, enough for a merge and a visit when an empty pass takes two frames.
    f.w.run_for(0.2);
    EXPECT_TRUE(f.listed(lamp));
    EXPECT_FALSE(lamp.active_self());
}

TEST(DisableIfFarAway, WithoutAnActivatorInTheSceneLogsAndLeavesTheObjectAlone) {
    test::TestWorld w;
    GameObject& lamp = w.spawn("Lamp");
    lamp.add_component<DisableIfFarAway>();
    // Well past the delay of a tenth of a second, so a warning from a second attempt would show in
    // the count.
    w.run_for(0.5);
    EXPECT_TRUE(lamp.active_self());
    EXPECT_EQ(w.log.count(LogLevel::Warning, "no ItemActivator"), 1);
}

TEST(DisableIfFarAway, ActivatorGoneBeforeRegistrationIsLoggedNotFollowed) {
    ActivatorFixture f;
    GameObject& lamp = f.place("Lamp", {100, 0, 0}, true);
    lamp.add_component<DisableIfFarAway>();
    f.w.step();
    // Falls between the start, which found the activator, and the delayed registration, so the
    // component is left with a reference to an object that no longer exists.
    f.w.engine.destroy(f.activator->game_object());
    f.w.run_for(0.2);
    EXPECT_TRUE(lamp.active_self());
    EXPECT_EQ(f.w.log.count(LogLevel::Warning, "ItemActivator is gone"), 1);
}

}  // namespace
}  // namespace pc
