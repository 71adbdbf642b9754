/*
 * Checks the compass strip that shows where markers, the target and the four compass points lie
 * from the player's heading. Each test sets up a NavWorld, turns or places things, and calls
 * step(), which refreshes both the list of blips and the icons under the canvas. A bearing is in
 * degrees, negative to the left and positive to the right, and the strip covers 90 to either side.
 * Some tests read the blips, others the positions of the icons made from them.
 */
#include "platform/navigation/navigation_overlay.hpp"

#include "platform/ui/rect_transform.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

struct NavWorld : test::TestWorld {
    NavWorld() {
        player = &spawn("Bike");
        canvas = &spawn("NavigationCanvas");
        nav = &spawn("NavigationSystem").add_component<NavigationOverlay>();
        nav->player = player;
        nav->canvas = canvas;
    }
    GameObject& marker(const std::string& name, Vec3 at) {
        GameObject& g = spawn(name);
        g.transform().set_position(at);
        g.add_component<NavigationMarker>();
        return g;
    }
    // Null means the overlay lists nothing for the object. That differs from a blip with on_strip
    // false, which is listed but lies behind the player.
    const NavigationOverlay::Blip* blip(const GameObject& g) const {
        for (auto& b : nav->blips())
            if (b.object.get() == &g) return &b;
        return nullptr;
    }
    GameObject* player;
    GameObject* canvas;
    NavigationOverlay* nav;
};

struct BearingCase {
    Vec3 at;
    float bearing;
    bool on_strip;
};
class Bearings : public testing::TestWithParam<BearingCase> {};

TEST_P(Bearings, MarkersLieLeftOrRightOfTheHeading) {
    NavWorld w;
    w.player->transform().set_position({10, 0, 10});
    w.player->transform().set_euler_angles({0, 90, 0});  // heading +x
    // The marker is placed relative to a player who is not at the origin, so a bearing taken from
    // world coordinates alone would fail.
    GameObject& m = w.marker("Zone", Vec3{10, 0, 10} + GetParam().at);
    w.step();
    auto* b = w.blip(m);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->bearing, GetParam().bearing, 0.01f);
    // Height is left out of the distance: the case (0, 3, -40) must give 40 and not 40.11.
    Vec3 flat{GetParam().at.x, 0, GetParam().at.z};
    EXPECT_NEAR(b->distance, flat.length(), 1e-3f);
    EXPECT_EQ(b->on_strip, GetParam().on_strip);
}

// Facing +x, south (-z) is to the right. Both ends of the strip, 90 and -90, still count as on it,
// and a marker straight behind reads 180, not -180.
INSTANTIATE_TEST_SUITE_P(Places, Bearings,
                         testing::Values(BearingCase{{50, 0, 0}, 0, true}, BearingCase{{0, 3, -40}, 90, true},
                                         BearingCase{{0, 0, 40}, -90, true},
                                         BearingCase{{-30, 0, 0}, 180, false},
                                         BearingCase{{30, 0, -30}, 45, true}));

TEST(NavigationOverlay, TheTargetIsShownAsTargetAndFarMarkersAreLeftOff) {
    NavWorld w;
    GameObject& far = w.marker("Far", {0, 0, 5000});
    GameObject& goal = w.spawn("Checkpoint");
    goal.transform().set_position({0, 0, 30});
    w.nav->target = &goal;
    w.step();
    EXPECT_EQ(w.blip(far), nullptr);
    auto* b = w.blip(goal);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, NavigationMarker::Kind::Target);
    // However far the target goes, the strip keeps pointing the way to it.
    goal.transform().set_position({0, 0, 4000});
    w.step();
    // The blip is looked up again because the step has refreshed the list the old pointer led
    // into.
    b = w.blip(goal);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->distance, 4000, 0.01f);
    EXPECT_TRUE(b->on_strip);
}

TEST(NavigationOverlay, IconsSlideAlongTheStripUnderTheCanvas) {
    NavWorld w;
    w.marker("Right", {40, 0, 40});
    w.marker("Behind", {0, 0, -40});
    w.step();
    std::vector<GameObject*> icons;  // the compass points share the canvas
    for (std::size_t i = 0; i < w.canvas->child_count(); ++i)
        if (w.canvas->child(i)->name().starts_with("NavigationBlip")) icons.push_back(w.canvas->child(i));
    ASSERT_EQ(icons.size(), 2u);
    int shown = 0;
    for (GameObject* icon : icons) {
        // The marker behind keeps an icon, but a switched-off one, so there are two icons and one
        // shown.
        if (!icon->active_self()) continue;
        ++shown;
        // (40, 40) lies 45 degrees to the right, half of the strip's 90, so its icon stands at
        // half of the 400 half width: 200.
        EXPECT_NEAR(icon->get_component<RectTransform>()->anchored_position.x, 45.0f / 90 * 400, 0.1f);
    }
    EXPECT_EQ(shown, 1);
}

TEST(NavigationOverlay, WithoutAPlayerItShowsNothing) {
    NavWorld w;
    // The marker is near enough to be listed if there were a player, so the empty list comes from
    // the missing player.
    w.nav->player = nullptr;
    w.marker("Zone", {0, 0, 10});
    w.step();
    EXPECT_TRUE(w.nav->blips().empty());
}

// The compass points slide along the strip with the heading: facing east, E is in the middle,
// N to the left, S to the right and W, behind, is not shown.
TEST(NavigationOverlay, CompassPointsStandWhereTheyLieFromTheHeading) {
    NavWorld w;
    w.player->transform().set_euler_angles({0, 90, 0});  // heading +x, east
    w.step();
    const auto point = [&](const std::string& letter) {
        for (GameObject* g : w.engine.active_scene().all_objects())
            if (g->name() == "Compass" + letter) return g;
        // The cast gives both returns the type GameObject*; a bare nullptr would make the lambda's
        // return type ambiguous.
        return static_cast<GameObject*>(nullptr);
    };
    // The x lambda below dereferences what it finds, so all four points must exist first,
    // including those switched off.
    for (const char* letter : {"N", "E", "S", "W"}) ASSERT_NE(point(letter), nullptr) << letter;
    const auto x = [&](const std::string& letter) {
        return point(letter)->get_component<RectTransform>()->anchored_position.x;
    };
    EXPECT_NEAR(x("E"), 0, 0.1f);
    EXPECT_NEAR(x("N"), -w.nav->strip_half_width, 0.1f);
    EXPECT_NEAR(x("S"), w.nav->strip_half_width, 0.1f);
    EXPECT_FALSE(point("W")->active_self());

    // At 225 the bearings are S -45, W 45, N 135 and E -135. The first two land half way out on
    // either side and the last two fall off the strip.
    w.player->transform().set_euler_angles({0, 225, 0});  // south-west
    w.step();
    EXPECT_NEAR(x("S"), -w.nav->strip_half_width / 2, 0.1f);
    EXPECT_NEAR(x("W"), w.nav->strip_half_width / 2, 0.1f);
    EXPECT_FALSE(point("N")->active_self());
    EXPECT_FALSE(point("E")->active_self());
}

}  // namespace
}  // namespace pc
