/*
 * Tests a trigger volume that lifts a fallen bike to height 20 while keeping its x, z and
 * velocity. FallWorld makes its bike the handler's vehicle and puts the volume below it with no
 * ground between, so a bike left alone falls in. Two tests skip the fall and deliver the trigger
 * event by hand.
 */
#include "gameplay/reset_bike_on_falling.hpp"

#include "gameplay/vehicle_gameplay_handler.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "support/physics_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

struct FallWorld : test::PhysicsWorld {
    FallWorld() {
        GameObject& h = spawn_inactive("VehicleGameplayHandler");
        handler = &h.add_component<VehicleGameplayHandler>();
        bike = &spawn_inactive("Bike");
        bike->transform().set_position({3, 0.7f, 4});
        add_motorbike(*bike);
        // The bike is listed before the handler is activated, so start-up finds a vehicle to take
        // as current player.
        handler->Vehicles.push_back({Ref<GameObject>(bike), {}});
        h.set_active(true);
        step();
        GameObject& v = box("FallReset", {0, -60, 0}, {2000, 20, 2000}, true);
        v.add_component<ResetBikeOnFalling>();
    }
    VehicleGameplayHandler* handler;
    GameObject* bike;
};

TEST(ResetBikeOnFalling, ABikeFallingIntoTheVolumeIsPutAtTwentyAboveWhereItFellStillFalling) {
    FallWorld w;
    Rigidbody& rb = *w.bike->get_component<Rigidbody>();
    rb.set_velocity({6, 0, 2});
    Vec3 before_pos, before_vel;
    bool lifted = false;
    // Position and velocity are read before each step, so after the loop they hold the state just
    // before the lift. A rise of over 10 m in one step cannot come from falling. 400 steps of 0.02
    // s are 8 s, while a drop of 50 m takes about 3.2 s.
    for (int i = 0; i < 400 && !lifted; ++i) {
        before_pos = w.bike->transform().position();
        before_vel = rb.velocity();
        w.steps(1);
        lifted = w.bike->transform().position().y > before_pos.y + 10;
    }
    ASSERT_TRUE(lifted);
    Vec3 p = w.bike->transform().position();
    EXPECT_LT(before_pos.y, -45);
    EXPECT_FLOAT_EQ(p.y, 20);
    // Where it fell: this step's own move, x and z kept.
    EXPECT_NEAR(p.x, before_pos.x + before_vel.x * 0.02f, 1e-3f);
    EXPECT_NEAR(p.z, before_pos.z + before_vel.z * 0.02f, 1e-3f);
    // Its fall goes on at the speed it had.
    EXPECT_NEAR(rb.velocity().y, before_vel.y - 9.81f * 0.02f, 0.05f);
    EXPECT_LT(rb.velocity().y, -30);
    EXPECT_NEAR(rb.velocity().x, before_vel.x, 1e-3f);
    w.steps(1);
    EXPECT_NEAR(w.bike->transform().position().y, 20 + rb.velocity().y * 0.02f, 0.05f);
}

TEST(ResetBikeOnFalling, ColliderWithoutAMotorbikeAboveItIsIgnored) {
    FallWorld w;
    w.bike->transform().set_position({0, 500, 0});
    Rigidbody& crate = w.body("Crate", {10, -40, 10}, {1, 1, 1});
    crate.set_velocity({0, -20, 0});
    w.steps(20);
    EXPECT_LT(crate.transform().position().y, -45);
    EXPECT_GT(w.bike->transform().position().y, 400);
}

TEST(ResetBikeOnFalling, EntryByAChildColliderOfTheBikeLiftsTheCurrentPlayer) {
    FallWorld w;
    GameObject& wheel = w.spawn("Wheel", w.bike);
    auto& c = wheel.add_component<SphereCollider>();
    w.bike->transform().set_position({-7, -55, 9});
    // The collider belongs to a child, so the bike has to be found through its parent; x and z
    // stay and y becomes 20.
    w.trigger_enter(*w.find("FallReset"), c);
    EXPECT_EQ(w.bike->transform().position(), (Vec3{-7, 20, 9}));
}

TEST(ResetBikeOnFalling, WithoutAHandlerItLogsAndDoesNothing) {
    test::PhysicsWorld w;
    GameObject& zone = w.box("FallReset", {0, -60, 0}, {100, 20, 100}, true);
    zone.add_component<ResetBikeOnFalling>();
    GameObject& b = w.spawn("Bike");
    // The bike exists but no handler does, so there is no current player to lift and the height
    // must stay at -55.
    add_motorbike(b);
    b.transform().set_position({0, -55, 0});
    w.trigger_enter(zone, *b.get_component<BoxCollider>());
    EXPECT_FLOAT_EQ(b.transform().position().y, -55);
    EXPECT_TRUE(w.log.contains("no current player"));
}

}  // namespace
}  // namespace pc
