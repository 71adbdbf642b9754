/*
 * Checks how the canvases of a world become a flat list of screen rectangles in drawing order.
 * Each test builds canvases and elements with the UI fixture, calls layout_ui for a given screen
 * size, and compares the nodes. Elements are set out in units of a 1920 x 1080 reference, and
 * canvas_scale gives the pixels per unit. Rectangles start at their lower left corner with y
 * running up. Group opacity, layout groups, reserved strips and the safe margin are then tried on
 * top of that.
 */
#include "platform/ui/ui_layout.hpp"

#include "platform/screen.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/layout_group.hpp"
#include "support/test_world.hpp"
#include "support/ui_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pc {
namespace {

struct ScaleCase {
    int width, height;
    float scale;
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, FitsTheWholeReferenceLayoutOnTheScreen) {
    EXPECT_NEAR(canvas_scale({1920, 1080}, GetParam().width, GetParam().height), GetParam().scale, 1e-4f);
}

// The scale is the smaller of the two ratios: 2400 x 1080 gives min(1.25, 1) = 1, and 1080 x 1080
// gives min(0.5625, 1). A screen without width falls back to 1, not 0.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{1920, 1080, 1}, ScaleCase{1280, 720, 2.0f / 3.0f},
                                           ScaleCase{3840, 2160, 2}, ScaleCase{2160, 1080, 1},
                                           ScaleCase{2400, 1080, 1}, ScaleCase{1080, 1080, 0.5625f},
                                           ScaleCase{0, 720, 1}));

TEST(UiLayout, RectsScaleToTheScreenAndGroupsMultiplyOpacityAndSwitchRaycasts) {
    test::TestWorld w;
    GameObject& canvas = test::ui_canvas(w);
    GameObject& outer = test::ui_element(w, canvas, "Outer", {100, 100}, {1000, 500});
    outer.add_component<CanvasGroup>().set_alpha(0.5f);
    GameObject& inner = test::ui_element(w, outer, "Inner", {10, 20}, {100, 50});
    auto& g = inner.add_component<CanvasGroup>();
    g.set_alpha(0.5f);
    g.blocks_raycasts = false;
    test::ui_element(w, canvas, "Hidden", {0, 0}, {10, 10}).set_active(false);

    auto nodes = layout_ui(w.engine, 1280, 720);
    ASSERT_EQ(nodes.size(), 3u);  // canvas, outer, inner; the inactive one is left out
    // A parent comes before its children, so the tests can find nodes by index.
    EXPECT_EQ(nodes[1].object, &outer);
    EXPECT_NEAR(nodes[1].rect.x, 100 * 2.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(nodes[1].rect.w, 1000 * 2.0f / 3.0f, 1e-3f);
    EXPECT_TRUE(nodes[1].blocks_raycasts);
    // Offsets add up through the parents before scaling: 100 + 10 = 110 units across and 100 + 20
    // = 120 up, which become 73.3 and 80 pixels.
    EXPECT_NEAR(nodes[2].rect.x, 110 * 2.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(nodes[2].rect.y, 120 * 2.0f / 3.0f, 1e-3f);
    // Opacities multiply down the tree, 0.5 * 0.5. Raycasts are switched off for the inner group
    // alone, and its parent still blocks them.
    EXPECT_FLOAT_EQ(nodes[2].alpha, 0.25f);
    EXPECT_FALSE(nodes[2].blocks_raycasts);
}

TEST(UiLayout, CanvasesDrawInSortOrderWhateverTheirPlaceInTheScene) {
    test::TestWorld w;
    // The canvas with the higher order is made first, so the order of creation would give the
    // wrong result. Later nodes are drawn over earlier ones.
    GameObject& top = test::ui_canvas(w, "Top");
    top.get_component<Canvas>()->sort_order = 5;
    test::ui_canvas(w, "Bottom");
    auto nodes = layout_ui(w.engine, 1920, 1080);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].object->name(), "Bottom");
    EXPECT_EQ(nodes[1].object->name(), "Top");
}

// Seven 300-wide day items in a 1800-wide row with 20 padding and 10 spacing: 2100 + 60 does
// not fit 1760, so all shrink by one factor and stay inside, in order, centred.
TEST(UiLayout, ARowPlacesItsChildrenInOrderAndShrinksThemAllWhenTheyDoNotFit) {
    test::TestWorld w;
    GameObject& canvas = test::ui_canvas(w);
    GameObject& row = test::ui_element(w, canvas, "Row", {60, 100}, {1800, 400});
    auto& g = row.add_component<LayoutGroup>();
    g.spacing = 10;
    g.padding_left = g.padding_right = g.padding_top = g.padding_bottom = 20;
    // The position 999, 999 is there to be overridden: the group places its children itself.
    for (int i = 0; i < 7; ++i) test::ui_element(w, row, "Day" + std::to_string(i), {999, 999}, {300, 360});
    test::ui_element(w, row, "Hidden", {0, 0}, {300, 360}).set_active(false);

    auto nodes = layout_ui(w.engine, 1920, 1080);
    // The canvas, the row and seven days. The hidden child has no node and takes no gap either, or
    // the gaps would add up to 70 and not 60.
    ASSERT_EQ(nodes.size(), 9u);
    // Only the children shrink; padding and gaps keep their size. Each day becomes 300 * 0.8095 =
    // 242.86 wide.
    const float k = (1760.0f - 60) / 2100;
    // The row's left edge at 60 plus 20 of padding.
    float x = 80;
    for (int i = 0; i < 7; ++i) {
        const Rect& r = nodes[2 + static_cast<std::size_t>(i)].rect;
        EXPECT_NEAR(r.x, x, 1e-2f) << i;
        EXPECT_NEAR(r.w, 300 * k, 1e-2f) << i;
        EXPECT_NEAR(r.y + r.h * 0.5f, 300, 1e-2f) << i;  // centred across the row
        x += 300 * k + 10;
    }
    // The last day ends at 80 + 7 * 242.86 + 60 = 1840, just at the right padding.
    EXPECT_LE(nodes[8].rect.x + nodes[8].rect.w, 60 + 1800 - 20 + 1e-2f);
}

TEST(UiLayout, AColumnThatFitsStacksFromTheTopAtItsAlignment) {
    test::TestWorld w;
    GameObject& canvas = test::ui_canvas(w);
    GameObject& col = test::ui_element(w, canvas, "Column", {0, 0}, {1000, 1000});
    auto& g = col.add_component<LayoutGroup>();
    g.axis = LayoutGroup::Axis::Vertical;
    g.spacing = 50;
    // Alignment counts down from the top, unlike the rectangles, whose y runs up.
    g.child_alignment = {0, 0};  // top left
    test::ui_element(w, col, "A", {}, {200, 100});
    test::ui_element(w, col, "B", {}, {400, 100});
    auto nodes = layout_ui(w.engine, 1920, 1080);
    ASSERT_EQ(nodes.size(), 4u);
    // A fills 1000 down to 900. After the gap of 50, B fills 850 down to 750. Both fit, so neither
    // is shrunk.
    EXPECT_NEAR(nodes[2].rect.y, 900, 1e-3f);
    EXPECT_NEAR(nodes[3].rect.y, 750, 1e-3f);
    EXPECT_NEAR(nodes[3].rect.x, 0, 1e-3f);
    EXPECT_NEAR(nodes[3].rect.w, 400, 1e-3f);
}

// A banner canvas that claims the bottom 150 units keeps every other canvas above it, whatever
// the screen; the banner itself still spans its own strip.
TEST(UiLayout, AReservedBannerStripKeepsTheOtherCanvasesAboveIt) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
        test::TestWorld w;
        GameObject& menu = test::ui_canvas(w, "Menu");
        auto& rt = menu.add_component<RectTransform>();
        // Stretched over its canvas, the menu's own rectangle shows the room left to it: the top
        // stays at the screen's edge while the bottom rises.
        rt.stretch();
        GameObject& play = test::ui_element(w, menu, "Play", {800, 0}, {300, 100});  // at the very bottom
        GameObject& banner = test::ui_canvas(w, "Banner");
        banner.get_component<Canvas>()->reserve_bottom = 150;
        banner.get_component<Canvas>()->sort_order = 100;
        auto nodes = layout_ui(w.engine, width, height);
        // The strip is claimed in canvas units and scales with the screen: 100 pixels at 1280 x
        // 720 and 150 at 2400 x 1080.
        const float strip = 150 * canvas_scale({1920, 1080}, width, height);
        for (const UiNode& n : nodes) {
            if (n.object == &play) {
                EXPECT_GE(n.rect.y, strip - 1e-3f) << width;
            }
            if (n.object == &menu) {
                EXPECT_NEAR(n.rect.y + n.rect.h, static_cast<float>(height), 1e-3f);
            }
            if (n.object == &banner) {
                EXPECT_NEAR(n.rect.y, 0, 1e-3f);
            }
        }
        // A strip counts only while its canvas is active, so switching the banner off gives the
        // bottom back to the menu.
        banner.set_active(false);
        for (const UiNode& n : layout_ui(w.engine, width, height))
            if (n.object == &play) {
                EXPECT_NEAR(n.rect.y, 0, 1e-3f);
            }
    }
}

// The player's safe margin keeps every canvas, the banner too, off the screen's edges on every
// side; with no margin set, or no screen to say, they reach the edges.
TEST(UiLayout, TheSafeMarginKeepsEveryCanvasOffTheEdges) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
        test::TestWorld w;
        GameObject& menu = test::ui_canvas(w, "Menu");
        menu.add_component<RectTransform>().stretch();
        GameObject& corner = test::ui_element(w, menu, "Corner", {0, 0}, {100, 100});  // lower left
        GameObject& banner = test::ui_canvas(w, "Banner");
        banner.get_component<Canvas>()->reserve_bottom = 150;
        banner.get_component<Canvas>()->sort_order = 100;
        Screen screen{width, height};
        screen.safe_inset = 0.05f;
        // layout_ui looks the margin up through this service. The engine holds a pointer, so later
        // changes to safe_inset apply from the next layout without setting the service again.
        w.engine.set_service<Screen>(&screen);
        // The margin is a share of the height on all four sides: 36 pixels at 1280 x 720 and 54 at
        // 2400 x 1080.
        const float m = 0.05f * static_cast<float>(height);
        // The canvases scale to what the margin leaves, not to the full screen. At 1280 x 720 that
        // is 1208 x 648, a scale of 0.6, so the strip is 90 and the menu starts at 36 + 90 = 126.
        // canvas_scale takes whole pixels, hence the rounding here and the half pixel of tolerance
        // below.
        const float inner_scale = canvas_scale({1920, 1080}, static_cast<int>(std::lround(width - 2 * m)),
                                               static_cast<int>(std::lround(height - 2 * m)));
        const float strip = 150 * inner_scale;
        for (const UiNode& n : layout_ui(w.engine, width, height)) {
            const std::string where = n.object->name() + " at " + std::to_string(width);
            if (n.object == &banner) {
                EXPECT_NEAR(n.rect.x, m, 0.5f) << where;
                EXPECT_NEAR(n.rect.y, m, 0.5f) << where;
                EXPECT_NEAR(n.rect.x + n.rect.w, static_cast<float>(width) - m, 0.5f) << where;
            }
            if (n.object == &menu) {
                EXPECT_NEAR(n.rect.y, m + strip, 0.5f) << where;
                EXPECT_NEAR(n.rect.y + n.rect.h, static_cast<float>(height) - m, 0.5f) << where;
            }
            if (n.object == &corner) {
                EXPECT_GE(n.rect.x, m - 0.5f) << where;
                EXPECT_GE(n.rect.y, m + strip - 0.5f) << where;
            }
        }
        // A negative share counts as no margin and does not push the canvases off the screen.
        for (float none : {0.0f, -1.0f}) {
            screen.safe_inset = none;
            for (const UiNode& n : layout_ui(w.engine, width, height))
                if (n.object == &banner) {
                    EXPECT_EQ(n.rect.x, 0) << none;
                    EXPECT_EQ(n.rect.y, 0) << none;
                }
        }
        // A share past the cap still leaves most of the screen to the UI.
        screen.safe_inset = 5;
        for (const UiNode& n : layout_ui(w.engine, width, height))
            if (n.object == &banner) {
                // A share of 5 is cut to the cap, and it is still measured against the height,
                // even for the left edge.
                EXPECT_NEAR(n.rect.x, Screen::kMaxSafeInset * static_cast<float>(height), 0.5f);
            }
        // The screen is destroyed before the world, so the engine must let go of the pointer
        // first.
        w.engine.set_service<Screen>(nullptr);
    }
}

}  // namespace
}  // namespace pc
