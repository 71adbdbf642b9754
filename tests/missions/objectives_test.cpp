/*
 * Plays missions from offer to outcome and checks the objectives that can win or lose them:
 * checkpoint chains, item groups, speed gates, following a car and a scripted finish. Tests author
 * their objects, mostly under one inactive root that the mission enables, then call start_mission
 * and move bodies through the triggers. The results are read from the mission manager, the outcome
 * screens, the stored cash and the sounds played. Objects that a mission needs at its start must
 * be authored before start_mission.
 */
#include "missions/ai_reach_checkpoint.hpp"
#include "missions/ai_vehicle_car_handler.hpp"
#include "missions/checkpoint_handler.hpp"
#include "missions/collectable_handler.hpp"
#include "missions/collectable_item.hpp"
#include "missions/follow_mission_handler.hpp"
#include "missions/speed_trap_handler.hpp"
#include "missions/target_distance_handler.hpp"
#include "platform/vehicles/ai_driver.hpp"
#include "platform/vehicles/car_controller.hpp"
#include "support/gameplay_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

// One mission whose objective objects the test authors; the bike starts 6 m before z = 0.
struct ObjectivesTest : ::testing::Test {
    GameplayWorld g;
    MissionManager& mm = *g.missions;
    GameObject* root = nullptr;  // the mission's objective object

    void SetUp() override {
        // The starting cash is not zero, so a payout that overwrote the balance would be told
        // apart from one that adds to it.
        g.w.prefs().set_int("Cash", 100);
        root = &g.w.spawn_inactive("Objective");
    }

    // Goes through the same offer and accept calls as a player would, with root as the object to
    // enable and follow as the arrow's target. A failed ASSERT leaves only this helper, so the
    // calling test would still run on.
    void start_mission(GameObject* follow = nullptr) {
        MissionManager::MissionInfo m;
        m.WinAmount = 300;
        m.EnableObjectsOnMissionStart = {root};
        m.FollowTarget = follow;
        mm.Missions = {m};
        g.begin();
        ASSERT_TRUE(mm.PlayerEnterInMissionSelection(0));
        mm.AcceptMission();
        g.w.run_for(0.6);
        ASSERT_TRUE(mm.IsInMission);
    }

    // The outcome shows: its popup at once, then its panel in its place.
    [[nodiscard]] bool won() const {
        // The screen alone is not enough: the manager must also have left the mission.
        return (g.active("MissionCompletePopup") || g.active("MissionCompletePanel")) && !mm.IsInMission;
    }
    [[nodiscard]] bool lost() const {
        return (g.active("MissionFailedPopup") || g.active("MissionFailedPanel")) && !mm.IsInMission;
    }
    // The win adds 300 to the starting 100, giving 400. A second payout would show as 700 and as
    // another "won" sound, so call this after whatever might trigger a repeat.
    void expect_paid_once() {
        g.w.run_for(2.1);
        EXPECT_EQ(g.w.prefs().get_int("Cash", 0), 400);
        EXPECT_EQ(g.played("won"), 1);
    }

    // A body without a motorbike controller, e.g. traffic.
    GameObject& crate(Vec3 at, float speed) {
        // The crate stays inactive until its body and collider are set up. Without gravity it
        // keeps its height and flies straight along z.
        GameObject& c = g.w.spawn_inactive("Crate");
        c.transform().set_position(at);
        auto& rb = c.add_component<Rigidbody>();
        rb.use_gravity = false;
        c.add_component<BoxCollider>();
        c.set_active(true);
        rb.set_velocity({0, 0, speed});
        return c;
    }
};

TEST_F(ObjectivesTest, ACheckpointChainWinsAtItsLastCheckpoint) {
    // The chain is built from its end, because each earlier checkpoint needs the next one to point
    // at. Only the first is activated by the test; the others must be switched on by the
    // checkpoint before them.
    GameObject& cp2 = g.trigger("Checkpoint2", {0, 0, 40}, {6, 6, 1}, root);
    cp2.add_component<CheckpointHandler>().IsLastCheckpoint = true;
    GameObject& cp1 = g.trigger("Checkpoint1", {0, 0, 20}, {6, 6, 1}, root);
    cp1.add_component<CheckpointHandler>().NextCheckpoint = cp2;
    GameObject& cp0 = g.trigger("Checkpoint0", {0, 0, 0}, {6, 6, 1}, root);
    cp0.add_component<CheckpointHandler>().NextCheckpoint = cp1;
    cp0.set_active(true);
    start_mission(&cp0);
    EXPECT_EQ(g.arrow->target.get(), &cp0);

    // At 20 m/s from z = -6 the bike is near z = 6 after 0.6 s, near 26 after another second and
    // near 46 after the next. Each run therefore passes just one of the checkpoints at 0, 20 and
    // 40.
    g.launch({0, 0, -6}, 20);
    g.w.run_for(0.6, 0.02);
    EXPECT_FALSE(cp0.active_self());
    EXPECT_TRUE(cp1.active_self());
    EXPECT_EQ(g.arrow->target.get(), &cp1);
    EXPECT_FALSE(won());
    g.w.run_for(1.0, 0.02);
    EXPECT_FALSE(cp1.active_self());
    EXPECT_EQ(g.arrow->target.get(), &cp2);
    g.w.run_for(1.0, 0.02);
    EXPECT_FALSE(cp2.active_self());
    EXPECT_TRUE(won());
    // One cash sound for each of the three checkpoints, the last included.
    EXPECT_EQ(g.played("cash"), 3);
    expect_paid_once();
}

TEST_F(ObjectivesTest, ACheckpointIgnoresAnythingButTheBike) {
    GameObject& cp = g.trigger("Checkpoint0", {0, 0, 0}, {6, 6, 1}, root);
    auto& handler = cp.add_component<CheckpointHandler>();
    handler.IsLastCheckpoint = true;
    cp.set_active(true);
    start_mission();
    // The crate starts 4 m before the checkpoint and would be about 16 m past it after a second,
    // so it does cross the trigger.
    crate({0, 0, -4}, 20);
    g.w.run_for(1.0, 0.02);
    EXPECT_FALSE(handler.IsCheckpointCollected);
    EXPECT_TRUE(cp.active_self());
    EXPECT_FALSE(won());
}

TEST_F(ObjectivesTest, CollectingEveryItemOfTheGroupWins) {
    auto& group = root->add_component<CollectableHandler>();
    std::vector<GameObject*> items;
    for (int i = 0; i < 3; ++i) {
        std::string name = "Checkpoints" + std::to_string(i);
        GameObject& item = g.trigger(name.c_str(), {0, 0, 10.0f * static_cast<float>(i)}, {3, 3, 1}, root);
        // The link goes both ways: the item reports to its group, and the group lists the items it
        // expects.
        item.add_component<CollectableItem>().collectableHandler = group;
        group.Checkpoints.push_back(item);
        items.push_back(&item);
    }
    start_mission();
    // The test activates none of the items itself, yet all must be active once the mission runs.
    for (GameObject* item : items) EXPECT_TRUE(item->active_self());

    // Items stand at z = 0, 10 and 20. After 0.8 s the bike is near z = 10 and has touched two;
    // 0.6 s later it is near 22 and has touched the third.
    g.launch({0, 0, -6}, 20);
    g.w.run_for(0.8, 0.02);
    EXPECT_EQ(group.TotalCheckpointCollected, 2);
    EXPECT_FALSE(won());
    g.w.run_for(0.6, 0.02);
    EXPECT_EQ(group.TotalCheckpointCollected, 3);
    for (GameObject* item : items) EXPECT_FALSE(item->active_self());
    EXPECT_TRUE(won());
    EXPECT_EQ(g.played("cash"), 3);
    expect_paid_once();
}

TEST_F(ObjectivesTest, AnItemTouchedByTwoCollidersOfTheBikeCountsOnce) {
    // A collider on a child of the bike gives the item a second touch in the same pass.
    GameObject& second = g.w.spawn("BikeFairing", g.bike_object);
    second.add_component<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    auto& group = root->add_component<CollectableHandler>();
    GameObject& item = g.trigger("Checkpoints0", {0, 0, 0}, {3, 3, 1}, root);
    item.add_component<CollectableItem>().collectableHandler = group;
    // The group expects two items but only one can be touched. Counting that one twice would reach
    // 2 and win the mission wrongly.
    group.Checkpoints = {item, g.w.spawn("Checkpoints1")};
    start_mission();
    g.launch({0, 0, -6}, 20);
    g.w.run_for(0.8, 0.02);
    EXPECT_EQ(group.TotalCheckpointCollected, 1);
    EXPECT_FALSE(won());
}

// With no items, zero collected already equals zero expected, so a bare comparison of the two
// would win at once.
TEST_F(ObjectivesTest, AnEmptyGroupNeverCompletesByItself) {
    auto& group = root->add_component<CollectableHandler>();
    start_mission();
    g.w.run_for(3.0);
    EXPECT_EQ(group.TotalCheckpointCollected, 0);
    EXPECT_TRUE(mm.IsInMission);
}

TEST_F(ObjectivesTest, ASpeedGateRejectsASlowPassAndAcceptsAFastOne) {
    GameObject& popup = g.panel("TooSlowPopup");
    GameObject& gate = g.trigger("SpeedGate", {0, 0, 0}, {6, 6, 1}, root);
    auto& trap = gate.add_component<SpeedTrapHandler>();
    trap.RequiredSpeed = 50;  // 18.5 m/s
    trap.TooSlowPopup = popup;
    gate.set_active(true);
    start_mission();
    EXPECT_EQ(trap.bikeControl.get(), g.bike);

    // By the ratio of 50 to 18.5 m/s, 12 m/s reads as about 32, below the limit, while the later
    // 25 m/s reads as about 68.
    g.launch({0, 0, -6}, 12);
    g.w.run_for(1.2, 0.02);
    EXPECT_TRUE(popup.active_self());
    EXPECT_EQ(g.played("refused"), 1);
    EXPECT_FALSE(won());

    // The bike is put back before the gate for a second pass; the rejected pass must not have used
    // the gate up.
    g.launch({0, 0, -6}, 25);
    g.w.run_for(0.5, 0.02);
    EXPECT_TRUE(trap.IsCheckpointCollected);
    EXPECT_TRUE(won());
    EXPECT_EQ(g.played("cash"), 1);
    expect_paid_once();
}

TEST_F(ObjectivesTest, ASpeedGatePassedAtExactlyTheRequiredSpeedIsTooSlow) {
    GameObject& popup = g.panel("TooSlowPopup");
    GameObject& gate = g.trigger("SpeedGate", {0, 0, 0}, {6, 6, 1}, root);
    auto& trap = gate.add_component<SpeedTrapHandler>();
    trap.RequiredSpeed = 50;
    trap.TooSlowPopup = popup;
    gate.set_active(true);
    start_mission();
    // The speed is written directly and the trigger fired by hand, with no step between them, so
    // the gate compares exactly this value.
    g.bike->speed = 50;
    g.w.trigger_enter(gate, *g.bike_object->get_component<BoxCollider>());
    EXPECT_TRUE(popup.active_self());
    EXPECT_FALSE(trap.IsCheckpointCollected);
    // Half a unit above the limit is accepted, so the limit itself is the highest rejected speed.
    g.bike->speed = 50.5f;
    g.w.trigger_enter(gate, *g.bike_object->get_component<BoxCollider>());
    EXPECT_TRUE(trap.IsCheckpointCollected);
}

// Adds a car to follow, a finish line ahead of it and a handler that watches the gap between car
// and bike. The pointers are null until author() has run, and author() must come before
// start_mission, which is given the car as its target.
struct FollowMission : ObjectivesTest {
    GameObject* car = nullptr;
    GameObject* finish = nullptr;
    TargetDistanceHandler* keep = nullptr;

    void author() {
        g.bike_object->transform().set_position({0, 0, 0});
        car = &g.w.spawn_inactive("AICar", root);
        // The bike stands at z = 0, so the gap starts at 10 m.
        car->transform().set_position({0, 0, 10});
        auto& rb = car->add_component<Rigidbody>();
        rb.use_gravity = false;
        // Drag 3 here and waypoint 9 below differ on purpose from the 0.01 and 2 expected once the
        // mission starts, so a handler that left them alone would be noticed.
        rb.drag = 3;
        car->add_component<BoxCollider>().size = {1.8f, 1.4f, 4};
        auto& controller = car->add_component<CarController>();
        car->add_component<AiDriver>().current_waypoint = 9;
        auto& handler = car->add_component<AIVehicleCarHandler>();
        handler.StartWayPoint = 2;
        handler.carController = controller;
        car->add_component<AIReachCheckpoint>();
        car->set_active(true);

        finish = &g.trigger("FinishLine", {0, 0, 60}, {8, 8, 1});
        finish->set_tag("FinishLine");
        finish->set_active(true);

        GameObject& k = g.w.spawn_inactive("TargetDistance", root);
        keep = &k.add_component<TargetDistanceHandler>();
        // The gap may grow to 50 m; the tests below count from this number and the 10 m start.
        keep->SafeDistance = 50;
        keep->Target = car;
        keep->DistanceText = &g.w.spawn("DistanceText").add_component<Text>();
        keep->DistaceImage = &g.w.spawn("DistaceImage").add_component<Image>();
        k.set_active(true);
    }
    Rigidbody& car_body() { return *car->get_component<Rigidbody>(); }
};

TEST_F(FollowMission, TheCarIsSentOffFromItsStartWaypointWithLowDrag) {
    author();
    start_mission(car);
    EXPECT_FLOAT_EQ(car_body().drag, 0.01f);
    EXPECT_EQ(car->get_component<AiDriver>()->current_waypoint, 2);
    EXPECT_EQ(g.arrow->target.get(), car);
}

TEST_F(FollowMission, TheCarReachingTheFinishLineWinsOnce) {
    author();
    start_mission(car);
    // The bike rides at the car's speed, so the gap stays near 10 m and the distance rule cannot
    // end the mission first.
    g.launch({0, 0, 0}, 20);
    // From z = 10 at 20 m/s the car meets the finish at z = 60 in about 2.5 s, within the 3 s run.
    car_body().set_velocity({0, 0, 20});
    g.w.run_for(3.0, 0.02);
    EXPECT_TRUE(won());
    // Arrival raises the drag from 0.01 to 5, which slows the car down.
    EXPECT_FLOAT_EQ(car_body().drag, 5.0f);
    EXPECT_FALSE(car->get_component<AIReachCheckpoint>()->IsInMission);
    // A second arrival in the same mission does nothing.
    car->transform().set_position({0, 0, 50});
    car_body().set_velocity({0, 0, 20});
    g.w.run_for(1.0, 0.02);
    expect_paid_once();
}

TEST_F(FollowMission, TheDistanceReadOutAndBarFollowTheGap) {
    author();
    start_mission(car);
    // The gap is 10 + 27.8 = 37.8 m. The text drops the fraction and reads 37m, while the bar uses
    // the full value: 1 - 37.8 / 50 = 0.244.
    g.bike_object->transform().set_position({0, 0, -27.8f});
    g.w.step();
    EXPECT_EQ(keep->DistanceText->text, "37m");
    EXPECT_NEAR(keep->DistaceImage->fill_amount(), 1 - 37.8f / 50, 1e-3f);
    // Now the gap is exactly 50 m. The bar is empty but the mission goes on, as only a larger gap
    // loses it.
    g.bike_object->transform().set_position({0, 0, -40});
    g.w.step();
    EXPECT_EQ(keep->DistanceText->text, "50m");
    EXPECT_NEAR(keep->DistaceImage->fill_amount(), 0.0f, 1e-5f);
    EXPECT_TRUE(mm.IsInMission);
}

TEST_F(FollowMission, FallingBeyondTheSafeDistanceLosesOnce) {
    author();
    start_mission(car);
    // Riding backwards at 30 m/s adds the missing 40 m to the gap in about 1.3 s if the car stays
    // put.
    g.launch({0, 0, 0}, -30);
    g.w.run_for(2.0, 0.02);
    EXPECT_TRUE(lost());
    EXPECT_FALSE(keep->IsInMission);
    // The gap stays too large for three more seconds, so a handler that kept reporting would play
    // the "lost" sound again.
    g.w.run_for(3.0, 0.02);
    EXPECT_TRUE(g.active("MissionFailedPanel"));
    EXPECT_EQ(g.played("lost"), 1);
    EXPECT_EQ(g.w.prefs().get_int("Cash", 0), 100);
}

TEST_F(FollowMission, AFinishAfterTheMissionWasLostPaysNothing) {
    author();
    start_mission(car);
    // Bike and car part at 55 m/s, so the gap passes 50 m after about 0.7 s. The car needs about 2
    // s to reach the finish, so the loss comes first.
    g.launch({0, 0, 0}, -30);
    car_body().set_velocity({0, 0, 25});
    g.w.run_for(5.0, 0.02);
    EXPECT_TRUE(lost());
    EXPECT_FALSE(g.active("MissionCompletePanel"));
    EXPECT_EQ(g.w.prefs().get_int("Cash", 0), 100);
}

TEST_F(ObjectivesTest, AScriptedFinishWinsWhenTheSceneCallsIt) {
    auto& scripted = root->add_component<FollowMissionHandler>();
    start_mission();
    // The method is called by its name, and the returned true shows that the name was found.
    EXPECT_TRUE(scripted.call_method("MissionComplete"));
    EXPECT_TRUE(won());
    expect_paid_once();
}

TEST_F(ObjectivesTest, ReplayingTheMissionResetsItsObjectives) {
    GameObject& cp = g.trigger("Checkpoint0", {0, 0, 0}, {6, 6, 1}, root);
    auto& handler = cp.add_component<CheckpointHandler>();
    handler.IsLastCheckpoint = true;
    cp.set_active(true);
    start_mission();
    g.launch({0, 0, -6}, 20);
    g.w.run_for(1.0, 0.02);
    ASSERT_TRUE(won());
    // The outcome is left to play out before Continue is called.
    g.w.run_for(2.1);
    g.gm->Continue();
    g.w.run_for(4.5);          // back to free riding, offer latch cleared
    g.launch({0, 0, -20}, 0);  // out of the checkpoint it came to rest in
    // Collecting switched the checkpoint off, so it is turned on again by hand for the replay.
    cp.set_active(true);
    ASSERT_TRUE(mm.PlayerEnterInMissionSelection(0));
    mm.AcceptMission();
    g.w.run_for(0.6);
    // Starting the mission again must clear the collected flag, or the second pass would be
    // ignored.
    EXPECT_FALSE(handler.IsCheckpointCollected);
    g.launch({0, 0, -6}, 20);
    g.w.run_for(1.0, 0.02);
    EXPECT_TRUE(won());
    g.w.run_for(2.1);
    // Both wins pay: 100 + 300 + 300 = 700.
    EXPECT_EQ(g.w.prefs().get_int("Cash", 0), 700);
}

}  // namespace
}  // namespace pc::test
