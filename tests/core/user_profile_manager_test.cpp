/*
 * Checks how the profile turns stored mission counters into difficulty, level and level progress,
 * and how it stays the single instance across scene loads. Each property has one name for both
 * directions: a call with an argument writes, one without reads. Values live in the world's
 * preferences, not in the component, so tests can change them from either side. Each test starts
 * with a fresh world and one profile.
 */
#include "core/user_profile_manager.hpp"

#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

struct ProfileTest : ::testing::Test {
    test::TestWorld w;
    // Spawned inside w, so w has to be declared first.
    UserProfileManager& profile = w.spawn("Profile").add_component<UserProfileManager>();
    void stats(int played, int won, int failed) {
        profile.TotalMissionPlayed(played);
        profile.TotalMissionWon(won);
        profile.TotalMissionFailed(failed);
    }
};

TEST_F(ProfileTest, FreshInstallReadsTheDefaults) {
    EXPECT_EQ(profile.Cash(), 0);
    EXPECT_EQ(profile.VehicleSelected(), 0);
    EXPECT_EQ(profile.Username(), "PLAYER");
    // The untouched default name is shown in a different case from the stored one; a name the
    // player sets is shown as it is.
    EXPECT_EQ(profile.DisplayUsername(), "Player");
    EXPECT_EQ(profile.RemoveAds(), 0);
    EXPECT_EQ(profile.RateUsClicked(), 0);
    EXPECT_EQ(profile.DifficultyLevel(), 0.0f);
    EXPECT_EQ(profile.ProfileLevel(), 1);
    EXPECT_EQ(profile.ProfileNextLevelFillAmount(), 0.0f);
}

TEST_F(ProfileTest, PropertiesReadAndWriteTheStoreAtEachAccess) {
    // Negative cash is stored unchanged, not clamped to zero.
    profile.Cash(-300);
    EXPECT_EQ(w.prefs().get_int("Cash"), -300);
    w.prefs().set_int("RemoveAds", 1);  // written by another component under the same key
    EXPECT_EQ(profile.RemoveAds(), 1);
    profile.UpdateUserName("Ada");
    EXPECT_EQ(w.prefs().get_string("Username"), "Ada");
    EXPECT_EQ(profile.DisplayUsername(), "Ada");
}

TEST_F(ProfileTest, DifficultyIsWonOverUnfinishedInWholeNumbers) {
    struct Case {
        int played, won, failed;
        float want;
    };
    // Unfinished is played - won - failed. 9 played, 4 won and 1 failed leave 4, and 4 / 4 is 1; 7
    // played and 5 won leave 2, and 5 / 2 drops to 2. With nothing unfinished the result is 0
    // instead of a division by zero.
    for (Case c : {Case{0, 0, 0, 0.0f}, Case{7, 3, 4, 0.0f}, Case{9, 4, 1, 1.0f}, Case{7, 5, 0, 2.0f}}) {
        stats(c.played, c.won, c.failed);
        EXPECT_EQ(profile.DifficultyLevel(), c.want) << c.played << "/" << c.won << "/" << c.failed;
    }
}

// The level climbs every `UpgradeLevelAfterMissionsComplete` wins and the fill is the part of
// the current level won, whatever the level's size.
TEST_F(ProfileTest, LevelAndFillFollowTheWinsForAnyWinsPerLevel) {
    struct Case {
        int per_level, won, level;
        float fill;
    };
    // Level is 1 + won / per_level in whole numbers, and the fill is the remainder over per_level:
    // 13 wins at 4 per level give level 4 and a fill of 1 / 4.
    for (Case c : {Case{10, 0, 1, 0.0f}, Case{10, 7, 1, 0.7f}, Case{10, 9, 1, 0.9f}, Case{10, 10, 2, 0.0f},
                   Case{10, 19, 2, 0.9f}, Case{4, 0, 1, 0.0f}, Case{4, 3, 1, 0.75f}, Case{4, 4, 2, 0.0f},
                   Case{4, 5, 2, 0.25f}, Case{4, 13, 4, 0.25f}}) {
        // Changed on the same profile between cases, so level and fill have to follow the current
        // setting.
        profile.UpgradeLevelAfterMissionsComplete = c.per_level;
        profile.TotalMissionWon(c.won);
        EXPECT_EQ(profile.ProfileLevel(), c.level) << c.won << " of " << c.per_level;
        EXPECT_FLOAT_EQ(profile.ProfileNextLevelFillAmount(), c.fill) << c.won << " of " << c.per_level;
    }
}

TEST_F(ProfileTest, NonPositiveWinsPerLevelFallsBackToTenInsteadOfDividingByZero) {
    profile.UpgradeLevelAfterMissionsComplete = 0;
    profile.TotalMissionWon(25);
    // With the fallback of ten, 25 wins give 1 + 25 / 10 = 3.
    EXPECT_EQ(profile.ProfileLevel(), 3);
    EXPECT_GE(w.log.count(LogLevel::Warning, "must be positive"), 1);
}

TEST_F(ProfileTest, GarbageCountersDoNotOverflow) {
    // Subtracting these counters as plain int would overflow. Only a finite result is asked for,
    // not a particular value.
    stats(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 5);
    EXPECT_TRUE(std::isfinite(profile.DifficultyLevel()));
}

TEST_F(ProfileTest, IsKeptAcrossLoadsAndALaterDuplicateRemovesItselfLeavingValues) {
    profile.Cash(50);
    EXPECT_EQ(UserProfileManager::Instance.get(), &profile);
    // The persistent scene is the one that outlives scene loads, so the profile has to have moved
    // there.
    EXPECT_EQ(&profile.game_object().scene(), &w.engine.persistent_scene());
    GameObject& second = w.spawn("Profile2");
    second.add_component<UserProfileManager>();
    // The duplicate is looked for only after a step, which gives its removal time to take effect.
    w.step();
    EXPECT_EQ(w.find("Profile2"), nullptr);
    EXPECT_EQ(UserProfileManager::Instance.get(), &profile);
    EXPECT_EQ(UserProfileManager::Instance->Cash(), 50);
}

}  // namespace
}  // namespace pc
