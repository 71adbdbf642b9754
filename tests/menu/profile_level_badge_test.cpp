/*
 * Checks the text and fill bar that the menu badge derives from the number of missions won. Each
 * test builds the panel inactive, wires its references, then activates it and reads the result
 * without stepping the world, so the badge must be filled in during activation.
 */
#include "menu/profile_level_badge.hpp"

#include "core/user_profile_manager.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

// The badge reads the profile's level and fill when shown, and names the highest tier reached.
TEST(ProfileLevelBadge, ShowsTheLevelItsTierAndTheNextLevelsFill) {
    struct Case {
        int won;
        const char* text;
        float fill;
    };
    // With four wins a level, the level is 1 + won / 4 and the fill is the remainder over 4: 13
    // wins give level 4 and 0.25. Level 3 has no tier of its own and keeps Street Rider, which
    // starts at 2.
    for (Case c : {Case{0, "LEVEL 1 - Rookie", 0.0f}, Case{3, "LEVEL 1 - Rookie", 0.75f},
                   Case{5, "LEVEL 2 - Street Rider", 0.25f}, Case{8, "LEVEL 3 - Street Rider", 0.0f},
                   Case{13, "LEVEL 4 - Legend", 0.25f}, Case{40, "LEVEL 11 - Legend", 0.0f}}) {
        TestWorld w;
        GameObject& p = w.spawn_inactive("UserProfileManager");
        p.add_component<UserProfileManager>().UpgradeLevelAfterMissionsComplete = 4;
        p.set_active(true);
        // The win count must be stored before the menu is activated, since that is when the badge
        // reads it.
        w.prefs().set_int("TotalMissionWon", c.won);
        GameObject& menu = w.spawn_inactive("MainPanel");
        auto& badge = menu.add_component<ProfileLevelBadge>();
        badge.Tiers = {{"Rookie", 1}, {"Street Rider", 2}, {"Legend", 4}};
        badge.LevelText = w.spawn("ProfileLevelText", &menu).add_component<Text>();
        badge.LevelFill = w.spawn("ProfileLevelFill", &menu).add_component<Image>();
        menu.set_active(true);
        EXPECT_EQ(badge.LevelText->text, c.text) << c.won;
        EXPECT_FLOAT_EQ(badge.LevelFill->fill_amount(), c.fill) << c.won;
    }
}

// With no profile in the scene the badge still says something sound.
TEST(ProfileLevelBadge, WithoutAProfileShowsTheFirstLevelEmpty) {
    TestWorld w;
    GameObject& menu = w.spawn_inactive("MainPanel");
    auto& badge = menu.add_component<ProfileLevelBadge>();
    badge.LevelText = w.spawn("ProfileLevelText", &menu).add_component<Text>();
    badge.LevelFill = w.spawn("ProfileLevelFill", &menu).add_component<Image>();
    // Starts half full so that the expected zero proves the badge wrote the fill. Tiers is left
    // empty, so the text carries no tier name.
    badge.LevelFill->set_fill_amount(0.5f);
    menu.set_active(true);
    EXPECT_EQ(badge.LevelText->text, "LEVEL 1");
    EXPECT_FLOAT_EQ(badge.LevelFill->fill_amount(), 0.0f);
}

}  // namespace
}  // namespace pc::test
