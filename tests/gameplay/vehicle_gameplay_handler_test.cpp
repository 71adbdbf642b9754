/*
 * Checks that the stored VehicleSelected number decides which bike is put into play, and that the
 * bike in play can be held and released. HandlerWorld fills the handler while it is inactive, so
 * that its start-up, run by the activation and first step, finds bikes, riders and camera in
 * place. The tests then read the outcome from the handler, camera, overlay, rigidbody and log. A
 * stop works through drag and leaves the velocity alone, so one test looks at the instant after
 * the call and another lets the physics run.
 */
#include "gameplay/vehicle_gameplay_handler.hpp"

#include "gameplay/gameplay_manager.hpp"

#include "core/user_profile_manager.hpp"
#include "platform/navigation/navigation_overlay.hpp"
#include "platform/vehicles/follow_camera.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "support/physics_world.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pc {
namespace {

struct HandlerWorld : test::PhysicsWorld {
    explicit HandlerWorld(std::optional<int> selected = {}, int bikes = 3) {
        ground();
        spawn("UserProfileManager").add_component<UserProfileManager>();
        // The choice must be stored before the handler starts. An empty optional leaves the key
        // unset, which is a different case from a stored 0.
        if (selected) prefs().set_int("VehicleSelected", *selected);
        nav = &spawn("NavigationSystem").add_component<NavigationOverlay>();
        cam = &spawn("BikeCamera").add_component<FollowCamera>();
        GameObject& h = spawn_inactive("VehicleGameplayHandler");
        handler = &h.add_component<VehicleGameplayHandler>();
        // The bikes stand at x = 0, 5 and 10, clear of each other. They are spawned inactive, so a
        // bike found active after the first step was switched on by the handler.
        for (int i = 0; i < bikes; ++i) {
            GameObject& b = spawn_inactive("Bike" + std::to_string(i));
            b.transform().set_position({i * 5.0f, 0.7f, 0});
            add_motorbike(b);
            GameObject& r = spawn("Rider" + std::to_string(i), &b);
            handler->Vehicles.push_back({Ref<GameObject>(b), Ref<GameObject>(r)});
        }
        handler->bikeCamera = cam;
        h.set_active(true);
        step();
    }
    [[nodiscard]] GameObject& bike(int i) const {
        return *handler->Vehicles[static_cast<std::size_t>(i)].VehicleModel;
    }
    // Looks up CurrentPlayer at each call, so it needs a world with at least one bike.
    [[nodiscard]] Rigidbody& body() const { return *handler->CurrentPlayer->get_component<Rigidbody>(); }

    NavigationOverlay* nav;
    FollowCamera* cam;
    VehicleGameplayHandler* handler;
};

// With three bikes the valid indexes are 0 to 2. Another stored number falls back to bike 0 with a
// warning, while an unset key gives bike 0 silently.
struct SelectCase {
    std::optional<int> stored;
    int used;
    bool warns;
};
class SelectedBike : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectedBike, StartPutsTheStoredBikeIntoPlayAndHandsItToCameraAndOverlay) {
    HandlerWorld w(GetParam().stored);
    int i = GetParam().used;
    GameObject& bike = w.bike(i);
    EXPECT_EQ(VehicleGameplayHandler::Instance.get(), w.handler);
    EXPECT_EQ(w.handler->CurrentPlayer.get(), &bike);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.bike(k).active_self(), k == i) << k;
    EXPECT_EQ(w.cam->target.get(), &bike);
    EXPECT_EQ(w.cam->rider.get(), w.handler->Vehicles[static_cast<std::size_t>(i)].VehicleRider.get());
    EXPECT_EQ(w.nav->player.get(), &bike);
    EXPECT_EQ(w.handler->bikeControl.get(), bike.get_component<MotorbikeController>());
    EXPECT_EQ(w.log.contains("is not one of the 3 bikes; using bike 0"), GetParam().warns);
}

INSTANTIATE_TEST_SUITE_P(Stored, SelectedBike,
                         testing::Values(SelectCase{{}, 0, false}, SelectCase{1, 1, false},
                                         SelectCase{2, 2, false}, SelectCase{3, 0, true},
                                         SelectCase{-1, 0, true}, SelectCase{1 << 30, 0, true}));

TEST(VehicleGameplayHandler, WithNoBikesStartLogsAndLeavesNoPlayer) {
    HandlerWorld w({}, 0);
    EXPECT_FALSE(w.handler->CurrentPlayer);
    EXPECT_TRUE(w.log.contains("no bikes"));
    // With no player to act on, both calls must simply return; getting past them is the whole
    // check.
    w.handler->StopBike();
    w.handler->StartBike();
}

TEST(VehicleGameplayHandler, StopTwiceStaysStoppedAndStartReleasesWithoutMovingTheBike) {
    HandlerWorld w;
    // Stopping zeroes the on-screen inputs through the gameplay manager.
    GameObject& gm = w.spawn_inactive("GameplayManager");
    gm.add_component<GameplayManager>().bikeCamera = w.cam;
    gm.set_active(true);
    auto& ctl = *w.handler->bikeControl;
    ctl.forward_input = 1;
    ctl.reverse_input = 0.5f;
    ctl.steer_input = -1;
    ctl.shift_input = true;
    // No frame runs after this line, so the checks see only what the calls themselves change, not
    // what physics would do.
    w.body().set_velocity({0, 0, 12});
    Vec3 where = w.handler->CurrentPlayer->transform().position();
    w.handler->StopBike();
    w.handler->StopBike();
    EXPECT_FALSE(ctl.player_control);
    // The second stop sets the same drag again. If stops added up this would be 18, and one start
    // could not undo them.
    EXPECT_FLOAT_EQ(w.body().drag, 9);
    EXPECT_EQ(ctl.forward_input, 0);
    EXPECT_EQ(ctl.reverse_input, 0);
    EXPECT_EQ(ctl.steer_input, 0);
    EXPECT_FALSE(ctl.shift_input);
    EXPECT_EQ(w.body().velocity(), (Vec3{0, 0, 12}));
    EXPECT_EQ(w.handler->CurrentPlayer->transform().position(), where);
    w.handler->StartBike();
    EXPECT_TRUE(ctl.player_control);
    EXPECT_FLOAT_EQ(w.body().drag, 0);
    EXPECT_EQ(w.body().velocity(), (Vec3{0, 0, 12}));
}

TEST(VehicleGameplayHandler, StopBringsARidingBikeToRestAndStartLetsItRideAgain) {
    HandlerWorld w;
    // The throttle stays held for the whole test. The bike must come to rest in spite of it, and
    // rides off again after StartBike without new input.
    w.engine.input().set_control("throttle", 1);
    w.run_for(5);
    ASSERT_GT(w.body().velocity().length(), 20);
    w.handler->StopBike();
    w.run_for(2.5);
    EXPECT_LT(w.body().velocity().length(), 0.05f);
    EXPECT_LT(w.handler->bikeControl->speed, 0.15f);
    w.handler->StartBike();
    w.run_for(3);
    EXPECT_GT(w.handler->bikeControl->forward_speed(), 10);
}

}  // namespace
}  // namespace pc
