/*
 * Checks a minimap that keeps the player's heading up, from its arithmetic to its placed icons.
 * The first tests feed worked numbers to the projection, the rim fitting and the raw image's
 * texture window, with no world behind them. The later ones build a MapWorld, place the player and
 * markers, and call step() before reading the marks, the picture's window or the icons' positions.
 * Ground is x east and z north, the map has y up, and texture rows run down, so signs change on
 * the way.
 */
#include "platform/navigation/minimap.hpp"

#include "platform/ui/raw_image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pc {
namespace {

struct ProjectCase {
    Vec2 offset;  // metres, x east, y north
    // Degrees clockwise from north, so 90 faces east; -90 and 270 both face west and must give the
    // same point.
    float heading;
    Vec2 expected;  // canvas units, x right, y up
};
class Projection : public testing::TestWithParam<ProjectCase> {};

// Two metres a canvas unit; the way the player faces is up the map.
TEST_P(Projection, TurnsTheGroundSoThatTheHeadingIsUp) {
    const ProjectCase& c = GetParam();
    const Vec2 p = Minimap::project(c.offset, c.heading, 2);
    EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
}

// The ground turns anticlockwise by the heading and is then halved. At 45 degrees the point (100,
// 100) is 141.42 m straight ahead, so it lands at (0, 70.71).
INSTANTIATE_TEST_SUITE_P(
    Headings, Projection,
    testing::Values(ProjectCase{{0, 100}, 0, {0, 50}}, ProjectCase{{40, 0}, 0, {20, 0}},
                    ProjectCase{{100, 0}, 90, {0, 50}}, ProjectCase{{0, 100}, 90, {-50, 0}},
                    ProjectCase{{0, 100}, 180, {0, -50}}, ProjectCase{{100, 0}, 180, {-50, 0}},
                    ProjectCase{{0, 100}, -90, {50, 0}}, ProjectCase{{0, 100}, 270, {50, 0}},
                    ProjectCase{{100, 100}, 45, {0, 70.7107f}}, ProjectCase{{-60, 80}, 0, {-30, 40}}));

TEST(Minimap, MarksBeyondTheRimAreLeftOffUnlessPinnedToIt) {
    const float r = 100;
    ASSERT_TRUE(Minimap::fit({30, -40}, r, false));
    EXPECT_EQ(*Minimap::fit({30, -40}, r, false), (Vec2{30, -40}));
    EXPECT_FALSE(Minimap::fit({300, -400}, r, false));
    // (300, -400) is 500 long, so pinning scales it by 100 / 500 to (60, -80): the direction stays
    // and the length becomes the rim's.
    const auto pinned = Minimap::fit({300, -400}, r, true);
    ASSERT_TRUE(pinned);
    EXPECT_NEAR(pinned->x, 60, 1e-3f);
    EXPECT_NEAR(pinned->y, -80, 1e-3f);
    EXPECT_EQ(*Minimap::fit({0, 100}, r, false), (Vec2{0, 100}));  // the rim itself is inside
}

struct RawCase {
    float rotation;
    // Measured from the middle of the shown rectangle, -0.5 to 0.5 across it, with y up.
    Vec2 at;
    Vec2 uv;
};
class Window : public testing::TestWithParam<RawCase> {};

// A window a fifth of the texture wide round (0.4, 0.6): the texture's rows run down, so the
// screen's up is -v; turned, the screen shows what lay to the side.
TEST_P(Window, ShowsTheTexturePointTurnedAboutItsMiddle) {
    RawImage img;
    img.uv_centre = {0.4f, 0.6f};
    img.uv_extent = {0.2f, 0.2f};
    img.uv_rotation = GetParam().rotation;
    const Vec2 uv = img.uv_at(GetParam().at);
    EXPECT_NEAR(uv.x, GetParam().uv.x, 1e-5f);
    EXPECT_NEAR(uv.y, GetParam().uv.y, 1e-5f);
}

// Half of the 0.2 extent is 0.1. At 90 degrees the middle of the top edge takes that 0.1 along +u,
// giving (0.5, 0.6), and the middle of the right edge takes it along +v, giving (0.4, 0.7).
INSTANTIATE_TEST_SUITE_P(
    Turns, Window,
    testing::Values(RawCase{0, {0, 0}, {0.4f, 0.6f}}, RawCase{0, {0.5f, 0.5f}, {0.5f, 0.5f}},
                    RawCase{0, {-0.5f, -0.5f}, {0.3f, 0.7f}}, RawCase{90, {0, 0.5f}, {0.5f, 0.6f}},
                    RawCase{90, {0.5f, 0}, {0.4f, 0.7f}}, RawCase{180, {0, 0.5f}, {0.4f, 0.7f}},
                    RawCase{-90, {0, 0.5f}, {0.3f, 0.6f}}));

TEST(RawImage, TheWholeUnturnedPictureByDefault) {
    RawImage img;
    EXPECT_NEAR(img.uv_at({-0.5f, 0.5f}).x, 0, 1e-6f);
    EXPECT_NEAR(img.uv_at({-0.5f, 0.5f}).y, 0, 1e-6f);  // the top left is the first row
    EXPECT_NEAR(img.uv_at({0.5f, -0.5f}).x, 1, 1e-6f);
    EXPECT_NEAR(img.uv_at({0.5f, -0.5f}).y, 1, 1e-6f);
}

// A player, an overlay and a minimap wired by hand over a 2000 m square of ground centred on the
// origin. The map is given no player of its own: player and target are set on the overlay, and the
// map is pointed at that.
struct MapWorld : test::TestWorld {
    MapWorld() {
        player = &spawn("Bike");
        nav = &spawn("NavigationSystem").add_component<NavigationOverlay>();
        nav->player = player;
        GameObject& holder = spawn("Minimap");
        holder.add_component<RectTransform>();
        GameObject& roads = spawn("MinimapRoads", &holder);
        roads.add_component<RectTransform>();
        picture = &roads.add_component<RawImage>();
        map = &holder.add_component<Minimap>();
        map->overlay = nav;
        map->map = *picture;
        map->world_min = {-1000, -1000};
        map->world_max = {1000, 1000};
        map->range = 200;
        map->radius_units = 100;
        map->icon_size = 20;
    }
    GameObject& zone(const std::string& name, Vec3 at) {
        GameObject& g = spawn(name);
        g.transform().set_position(at);
        g.add_component<NavigationMarker>().icon = "star";
        return g;
    }
    // Null means the object has no mark, which is how the tests see that a marker was left off.
    // The pointer leads into the map's list, so look it up again after another step().
    const Minimap::Mark* mark(const GameObject& g) const {
        for (const auto& m : map->marks())
            if (m.object.get() == &g) return &m;
        return nullptr;
    }
    // Where the world point (x, z) lies on the map's texture.
    [[nodiscard]] Vec2 uv_of(Vec3 p) const { return {(p.x + 1000) / 2000, (1000 - p.z) / 2000}; }

    GameObject* player;
    NavigationOverlay* nav;
    RawImage* picture;
    Minimap* map;
};

// Whatever the heading, the picture under each mark is the ground the marker stands on: the
// marks and the turned texture agree.
TEST(Minimap, EachMarkSitsOverItsMarkersGroundOnThePicture) {
    // Headings between the quarter turns are included because a swapped axis or a wrong sign can
    // still agree at some of the quarter turns.
    for (float heading : {0.0f, 37.0f, 90.0f, 200.0f, 315.0f}) {
        MapWorld w;
        w.player->transform().set_position({120, 0, -340});
        w.player->transform().set_euler_angles({0, heading, 0});
        GameObject& a = w.zone("A", {170, 0, -300});
        GameObject& b = w.zone("B", {60, 0, -400});
        w.step();
        // The window must be centred on the player: (120, -340) gives (1120 / 2000, 1340 / 2000) =
        // (0.56, 0.67).
        const Vec2 mid = w.uv_of(w.player->transform().position());
        EXPECT_NEAR(w.picture->uv_centre.x, mid.x, 1e-5f);
        EXPECT_NEAR(w.picture->uv_centre.y, mid.y, 1e-5f);
        for (GameObject* g : {&a, &b}) {
            const Minimap::Mark* m = w.mark(*g);
            ASSERT_NE(m, nullptr) << heading;
            // Marks are in canvas units from the middle, while uv_at takes shares of the whole
            // width, 2 * 100 units. A mark 50 units to the right is therefore looked up at 0.25.
            const Vec2 shown = w.picture->uv_at(m->at * (1.0f / (2 * w.map->radius_units)));
            const Vec2 ground = w.uv_of(g->transform().position());
            EXPECT_NEAR(shown.x, ground.x, 1e-4f) << heading << " " << g->name();
            EXPECT_NEAR(shown.y, ground.y, 1e-4f) << heading << " " << g->name();
        }
    }
}

TEST(Minimap, AFarZoneIsLeftOffAndAFarTargetWaitsOnTheRimTowardsIt) {
    MapWorld w;
    w.player->transform().set_euler_angles({0, 90, 0});  // east
    GameObject& far_zone = w.zone("FarZone", {0, 0, 450});
    GameObject& goal = w.spawn("Checkpoint");
    goal.transform().set_position({500, 0, 0});
    w.nav->target = &goal;
    w.step();
    EXPECT_EQ(w.mark(far_zone), nullptr);
    const Minimap::Mark* m = w.mark(goal);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->target);
    EXPECT_NEAR(m->at.x, 0, 1e-3f);
    // The pinned target stops half an icon short of the rim: 100 - 20 / 2 = 90.
    EXPECT_NEAR(m->at.y, w.map->radius_units - w.map->icon_size / 2,
                1e-3f);  // straight ahead, whole inside the rim
    // Its icon stands there, drawn after the zones'.
    GameObject& holder = w.picture->game_object();
    // The icons hang under the roads picture. The far zone has no mark, so the target's icon is
    // the first child.
    ASSERT_GE(holder.child_count(), 1u);
    GameObject* icon = holder.child(0);
    EXPECT_TRUE(icon->active_self());
    EXPECT_EQ(icon->get_component<RectTransform>()->anchored_position, m->at);
}

TEST(Minimap, TheNorthMarkRidesTheRimAsThePlayerTurns) {
    MapWorld w;
    GameObject& north = w.spawn("N", &w.map->game_object());
    north.add_component<RectTransform>();
    w.map->north = north;
    const float rim = w.map->radius_units - w.map->icon_size / 2;
    // One world serves all three headings, so the mark has to move on each step and not just be
    // placed once. Facing east, north is on the player's left, at (-90, 0).
    for (auto [heading, expected] :
         {std::pair{0.0f, Vec2{0, rim}}, std::pair{90.0f, Vec2{-rim, 0}}, std::pair{180.0f, Vec2{0, -rim}}}) {
        w.player->transform().set_euler_angles({0, heading, 0});
        w.step();
        const Vec2 at = north.get_component<RectTransform>()->anchored_position;
        EXPECT_NEAR(at.x, expected.x, 1e-3f) << heading;
        EXPECT_NEAR(at.y, expected.y, 1e-3f) << heading;
    }
}

}  // namespace
}  // namespace pc
