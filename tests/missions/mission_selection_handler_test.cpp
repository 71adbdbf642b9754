/*
 * Rides a simulated bike into a trigger zone and checks the two-step mission offer. The zone first
 * stops the bike and fades the screen, then a moment later hands its mission number to the mission
 * manager, after which the zone container is switched off. The fixture waits until the zone is
 * armed, and ride_through brings the bike into it. Other cases cover what holds an offer back and
 * how a zone arms again after a decline or a refusal.
 */
#include "missions/mission_selection_handler.hpp"

#include "support/gameplay_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

// A zone under the missions container, across the bike's path at z = 0.
struct MissionSelectionHandlerTest : ::testing::Test {
    GameplayWorld g;
    MissionManager& mm = *g.missions;
    MissionSelectionHandler* zone = nullptr;
    GameObject* zone_object = nullptr;

    void SetUp() override {
        // Two missions make index 1 valid and distinct from the default-looking 0, so the tests
        // can tell which one was offered.
        mm.Missions.resize(2);
        mm.Missions[1].MissionTitle = "Zone mission";
        zone_object = &g.trigger("MissionZone1", {0, 0, 0}, {6, 6, 2}, g.container);
        zone = &zone_object->add_component<MissionSelectionHandler>();
        zone->LevelNumber = 1;
        zone_object->set_active(true);
        g.begin();
        g.w.run_for(0.6);  // armed
    }

    [[nodiscard]] bool bike_stopped() const { return !g.bike->player_control && g.bike_body->drag == 9.0f; }
    // Rides the bike from 6 m before the zone into it.
    void ride_through() {
        // At 15 m/s the bike covers about 6 m in 0.4 s, enough to cross the zone's near face at z
        // = -1.
        g.launch({0, 0, -6}, 15);
        g.w.run_for(0.4, 0.02);
    }
};

TEST_F(MissionSelectionHandlerTest, RidingIntoTheZoneStopsTheBikeAndOffersTheMission) {
    ride_through();
    EXPECT_TRUE(zone->IsMissionPopupEnabled);
    EXPECT_TRUE(bike_stopped());
    EXPECT_TRUE(g.active("FadeInScreen"));
    EXPECT_FALSE(mm.checkMission);
    g.w.run_for(0.4, 0.02);
    EXPECT_TRUE(mm.checkMission);
    EXPECT_EQ(mm.MissionSelected, 1);
    EXPECT_EQ(mm.MissionTitleText->text, "Zone mission");
    EXPECT_FALSE(g.container->active_self());
}

TEST_F(MissionSelectionHandlerTest, TheOfferFollowsOnRealTimeEvenWithTheGameClockStopped) {
    ride_through();
    // The clock stops only after the bike is inside, since the ride itself needs it. A delay
    // counted in game time would not end here.
    g.w.engine.time().set_time_scale(0);
    g.w.run_for(0.45, 0.02);
    EXPECT_TRUE(mm.checkMission);
    EXPECT_EQ(mm.MissionSelected, 1);
}

TEST_F(MissionSelectionHandlerTest, OnlyAColliderTaggedPlayerFiresTheZone) {
    g.bike_object->set_tag("Untagged");
    ride_through();
    g.w.run_for(0.5);
    EXPECT_FALSE(zone->IsMissionPopupEnabled);
    EXPECT_TRUE(g.bike->player_control);
    EXPECT_FALSE(mm.checkMission);
}

TEST_F(MissionSelectionHandlerTest, AFiredZoneIgnoresTheBikeUntilReEnabledAndHalfASecondPassed) {
    // Setting the flag by hand puts the zone in its fired state without an offer.
    zone->IsMissionPopupEnabled = true;
    ride_through();
    EXPECT_TRUE(g.bike->player_control);
    g.container->set_active(false);
    g.container->set_active(true);
    // 0.3 s is short of the half second; the second run brings it to 0.6 s.
    g.w.run_for(0.3);
    EXPECT_TRUE(zone->IsMissionPopupEnabled);
    g.w.run_for(0.3);
    EXPECT_FALSE(zone->IsMissionPopupEnabled);
}

TEST_F(MissionSelectionHandlerTest, ADeclinedMissionReArmsTheZoneAfterEnableMissionAfterTime) {
    mm.EnableMissionAfterTime = 5;
    ride_through();
    g.w.run_for(0.5);
    mm.DeclineMission();
    EXPECT_TRUE(g.bike->player_control);
    g.w.run_for(4.9);
    EXPECT_FALSE(g.container->active_self());
    g.w.run_for(0.2);
    EXPECT_TRUE(g.container->active_self());
    g.w.run_for(0.6);
    EXPECT_FALSE(zone->IsMissionPopupEnabled);
    g.w.run_for(3.0);  // past the offer latch as well
    ride_through();
    g.w.run_for(0.5);
    EXPECT_TRUE(mm.checkMission);
    EXPECT_FALSE(g.container->active_self());
}

TEST_F(MissionSelectionHandlerTest, ARefusedOfferGivesTheBikeBackAndReArmsTheZone) {
    mm.EnableMissionAfterTime = 1;  // zones come back while the offer latch is still set
    mm.PlayerEnterInMissionSelection(0);
    mm.DeclineMission();
    // One second brings the container back, and the remaining 0.7 s covers the half second of
    // arming.
    g.w.run_for(1.7);
    ASSERT_TRUE(g.container->active_self());
    ASSERT_TRUE(mm.checkMission);
    ride_through();
    EXPECT_TRUE(bike_stopped());
    g.w.run_for(0.45, 0.02);
    // The selection stays at mission 0 instead of the zone's 1, which shows that the offer was
    // refused.
    EXPECT_EQ(mm.MissionSelected, 0);
    EXPECT_TRUE(g.bike->player_control);
    EXPECT_EQ(g.bike_body->drag, 0.0f);
    g.w.run_for(0.6);
    EXPECT_FALSE(zone->IsMissionPopupEnabled);
}

TEST_F(MissionSelectionHandlerTest, AZoneNumberOutsideTheMissionsLeavesTheBikeFree) {
    // With two missions, only 0 and 1 are valid.
    zone->LevelNumber = 5;
    ride_through();
    g.w.run_for(0.5, 0.02);
    EXPECT_TRUE(g.bike->player_control);
    EXPECT_FALSE(mm.checkMission);
    EXPECT_EQ(g.w.log.count(LogLevel::Warning, "asks for mission 5"), 1);
}

}  // namespace
}  // namespace pc::test
