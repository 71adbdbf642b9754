#include "missions/career_zones.hpp"

#include "core/user_profile_manager.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

// The zones of the tiers the profile's level has reached are armed, the rest stay off, and a
// level won since is seen the next time the container is switched on.
TEST(CareerZones, ArmsTheZonesOfTheLevelsReachedEachTimeItIsSwitchedOn) {
    TestWorld w;
    GameObject& p = w.spawn_inactive("UserProfileManager");
    p.add_component<UserProfileManager>().UpgradeLevelAfterMissionsComplete = 4;
    p.set_active(true);
    w.prefs().set_int("TotalMissionWon", 5);  // level 2
    GameObject& container = w.spawn_inactive("MissionsContainer");
    auto& career = container.add_component<CareerZones>();
    GameObject* zones[3];
    for (int i = 0; i < 3; ++i) {
        zones[i] = &w.spawn("MissionZone" + std::to_string(i), &container);
        career.Zones.push_back({*zones[i], i + 1});
    }
    container.set_active(true);
    EXPECT_TRUE(zones[0]->active_self());
    EXPECT_TRUE(zones[1]->active_self());
    EXPECT_FALSE(zones[2]->active_self());

    container.set_active(false);
    w.prefs().set_int("TotalMissionWon", 8);  // level 3
    container.set_active(true);
    EXPECT_TRUE(zones[2]->active_self());
}

}  // namespace
}  // namespace pc::test
