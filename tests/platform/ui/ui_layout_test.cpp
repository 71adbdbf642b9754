#include "platform/ui/ui_layout.hpp"

#include "platform/ui/canvas_group.hpp"
#include "support/test_world.hpp"
#include "support/ui_fixture.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

struct ScaleCase {
    int width, height;
    float scale;
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, FollowsTheMeanOfTheWidthAndHeightRatios) {
    EXPECT_NEAR(canvas_scale({1920, 1080}, GetParam().width, GetParam().height), GetParam().scale, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{1920, 1080, 1}, ScaleCase{1280, 720, 2.0f / 3.0f},
                                           ScaleCase{3840, 2160, 2}, ScaleCase{2160, 1080, 1.06066f},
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
    EXPECT_EQ(nodes[1].object, &outer);
    EXPECT_NEAR(nodes[1].rect.x, 100 * 2.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(nodes[1].rect.w, 1000 * 2.0f / 3.0f, 1e-3f);
    EXPECT_TRUE(nodes[1].blocks_raycasts);
    EXPECT_NEAR(nodes[2].rect.x, 110 * 2.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(nodes[2].rect.y, 120 * 2.0f / 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(nodes[2].alpha, 0.25f);
    EXPECT_FALSE(nodes[2].blocks_raycasts);
}

TEST(UiLayout, CanvasesDrawInSortOrderWhateverTheirPlaceInTheScene) {
    test::TestWorld w;
    GameObject& top = test::ui_canvas(w, "Top");
    top.get_component<Canvas>()->sort_order = 5;
    test::ui_canvas(w, "Bottom");
    auto nodes = layout_ui(w.engine, 1920, 1080);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].object->name(), "Bottom");
    EXPECT_EQ(nodes[1].object->name(), "Top");
}

}  // namespace
}  // namespace pc
