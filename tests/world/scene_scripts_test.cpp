/*
 * Checks three small scene scripts in a stepped test world: a rotor that spins about one of its
 * own axes, an object that keeps facing a target, and a popup that hides itself after a delay.
 * Each test spawns its objects, sets the script's fields, advances the world and then reads
 * transforms, the active flag or the log. Time scale matters to the rotor and the popup, which
 * must both stand still while it is 0.
 */
#include "support/test_world.hpp"
#include "world/disable_after.hpp"
#include "world/look_at_target.hpp"
#include "world/rotate_heli_wings.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

constexpr float kEps = 1e-3f;

TEST(RotateHeliWings, SpinsAboutItsOwnRightOrUpAxisBySpeedPerSecond) {
    struct Case {
        bool move_right;
        Vec3 axis;
    };
    for (const Case& c : {Case{true, Vec3::right()}, Case{false, Vec3::up()}}) {
        test::TestWorld w;
        GameObject& rotor = w.spawn("Rotor");
        Quat start = Quat::euler(0, 90, 30);  // its own axes differ from the world's
        rotor.transform().set_rotation(start);
        auto& wings = rotor.add_component<RotateHeliWings>();
        wings.MoveRight = c.move_right;
        wings.Speed = 90;
        w.step(30, 1.0 / 60.0);
        // 90 degrees a second for 30 frames of 1/60 s gives 45 degrees. The turn stands on the
        // right of start so that it applies about the rotor's own axis; the other order would turn
        // it about the world's.
        Quat want = start * Quat::angle_axis(45, c.axis);
        EXPECT_LT(angle(rotor.transform().rotation(), want), 0.05f) << c.move_right;

        w.engine.time().set_time_scale(0);
        Quat held = rotor.transform().rotation();
        w.step(30, 1.0 / 60.0);
        EXPECT_LT(angle(rotor.transform().rotation(), held), 1e-3f) << "spun on a stopped clock";
    }
}

TEST(LookAtTarget, KeepsFacingTheTargetUpright) {
    test::TestWorld w;
    GameObject& target = w.spawn("Target");
    // The offset (3, 0, 4) has length 5, hence a forward of (0.6, 0, 0.8). The later target at (0,
    // 5, 5) adds pitch, with equal y and z parts.
    target.transform().set_position({3, 0, 4});
    GameObject& eye = w.spawn("Eye");
    eye.add_component<LookAtTarget>().target = &target;
    w.step();
    Vec3 f = eye.transform().forward();
    EXPECT_NEAR(f.x, 0.6f, kEps);
    EXPECT_NEAR(f.z, 0.8f, kEps);
    EXPECT_NEAR(eye.transform().right().y, 0, kEps) << "rolled";

    target.transform().set_position({0, 5, 5});
    w.step();
    f = eye.transform().forward();
    EXPECT_NEAR(f.y, std::sqrt(0.5f), kEps);
    EXPECT_NEAR(f.z, std::sqrt(0.5f), kEps);
}

TEST(LookAtTarget, WithoutATargetKeepsItsRotationAndSaysSoOnce) {
    test::TestWorld w;
    GameObject& eye = w.spawn("Eye");
    eye.transform().set_rotation(Quat::euler(0, 40, 0));
    eye.add_component<LookAtTarget>();
    // Five frames without a target must give one warning, not one per frame.
    w.step(5);
    EXPECT_LT(angle(eye.transform().rotation(), Quat::euler(0, 40, 0)), 1e-3f);
    EXPECT_EQ(w.log.count(LogLevel::Warning, "no target"), 1);
}

struct HideFixture {
    test::TestWorld w;
    GameObject* popup = nullptr;

    HideFixture() {
        // Spawned inactive so that the delay is set before the first showing, which is what starts
        // the countdown.
        popup = &w.spawn_inactive("Popup");
        popup->add_component<DisableAfter>().DisableAfterSeconds = 2;
    }
    void show() { popup->set_active(true); }
};

TEST(DisableAfter, HidesTwoSecondsOfGameTimeAfterBeingShown) {
    HideFixture f;
    f.show();
    // The checks at 1.95 and 2.05 seconds bracket the delay, leaving room for the length of a
    // frame.
    f.w.run_for(1.95);
    EXPECT_TRUE(f.popup->active_self());
    f.w.run_for(0.1);
    EXPECT_FALSE(f.popup->active_self());
}

TEST(DisableAfter, StaysVisibleWhileTheGameClockIsStopped) {
    HideFixture f;
    f.show();
    f.w.run_for(1);
    f.w.engine.time().set_time_scale(0);
    // These ten seconds add nothing to the delay: game time stays at 1, and the later 0.95 brings
    // it only to 1.95.
    f.w.run_for(10);
    EXPECT_TRUE(f.popup->active_self());
    f.w.engine.time().set_time_scale(1);
    f.w.run_for(0.95);
    EXPECT_TRUE(f.popup->active_self());
    f.w.run_for(0.1);
    EXPECT_FALSE(f.popup->active_self());
}

TEST(DisableAfter, EachShowingSchedulesItsOwnHideAndEarlierOnesStillFire) {
    HideFixture f;
    f.show();  // hides at 2
    f.w.run_for(1);
    // Hiding the popup by hand doesn't cancel the pending call, so calls from several showings can
    // be waiting together.
    f.popup->set_active(false);
    f.show();  // hides at 3, and the call due at 2 is still pending
    f.w.run_for(1.05);
    EXPECT_FALSE(f.popup->active_self()) << "the earlier call did not fire";
    f.w.run_for(0.45);
    f.show();  // at 2.5: hides at 4.5, but the call due at 3 comes first
    f.w.run_for(0.4);
    EXPECT_TRUE(f.popup->active_self());
    f.w.run_for(0.2);
    EXPECT_FALSE(f.popup->active_self());
    f.show();  // at 3.1: the call due at 4.5 is the one that hides it
    // The clock reaches 4.45 here and 4.55 after the next run. This showing's own hide isn't due
    // until 5.1, so only the call left from 2.5 can explain the popup going dark.
    f.w.run_for(1.35);
    EXPECT_TRUE(f.popup->active_self());
    f.w.run_for(0.1);
    EXPECT_FALSE(f.popup->active_self());
}

}  // namespace
}  // namespace pc
