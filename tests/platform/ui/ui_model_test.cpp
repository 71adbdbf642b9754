/*
 * Checks the values and rules held by the UI components themselves, with no event system or screen
 * involved. Setters are called with values in and out of range, buttons are clicked while
 * something disables them, and rectangles are computed from anchors by hand-checked sums. Handlers
 * count or collect their calls, which shows when a component stays silent.
 */
#include "platform/ui/button.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace pc {
namespace {

TEST(UiModel, FillAndOpacityStayWithinZeroAndOne) {
    test::TestWorld w;
    auto& img = w.spawn("i").add_component<Image>();
    auto& group = w.spawn("g").add_component<CanvasGroup>();
    struct Case {
        float in, want;
    };
    // NaN needs its own case: comparisons with it are false, so a plain clamp would let it
    // through. It must come out as 0.
    for (Case c : {Case{-0.5f, 0}, Case{0.25f, 0.25f}, Case{1.5f, 1},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        img.set_fill_amount(c.in);
        group.set_alpha(c.in);
        EXPECT_EQ(img.fill_amount(), c.want) << c.in;
        EXPECT_EQ(group.alpha(), c.want) << c.in;
    }
}

TEST(UiModel, ButtonPressReachesHandlersOnlyWhenItTakesInput) {
    test::TestWorld w;
    GameObject& panel = w.spawn("Panel");
    auto& group = panel.add_component<CanvasGroup>();
    GameObject& go = w.spawn("PlayGame", &panel);
    auto& button = go.add_component<Button>();
    int clicks = 0;
    button.on_click.add("Menu.PlayGame", [&] { ++clicks; });

    EXPECT_TRUE(w.click("PlayGame"));
    // Each obstacle is removed again before the next is tried, so every refusal has a single
    // cause: the button, its parent's group, then the inactive parent.
    button.interactable = false;
    EXPECT_FALSE(button.click());
    button.interactable = true;
    group.interactable = false;
    EXPECT_FALSE(button.click());
    group.interactable = true;
    panel.set_active(false);
    EXPECT_FALSE(button.click());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.on_click.labels(), std::vector<std::string>{"Menu.PlayGame"});
}

TEST(UiModel, SliderClampsAndNotifiesOnlyOnChange) {
    test::TestWorld w;
    auto& s = w.spawn("MusicSlider").add_component<Slider>();
    std::vector<float> seen;
    s.on_value_changed.add("Sound.UpdateMusicVolume", [&](float v) { seen.push_back(v); });
    s.set_value(0.5f);
    // Setting the same value again is not a change. The 3 below is clamped to 1 before handlers
    // see it, and the silent setter changes the value without adding to the list.
    s.set_value(0.5f);
    s.set_value(3);
    s.set_value_without_notify(0.1f);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(s.value(), 0.1f);
}

TEST(UiModel, LayoutPlacesByAnchorsPivotAndSize) {
    Rect parent{0, 0, 1920, 1080};
    RectTransform centred;
    // The untouched anchors and pivot are the middle, so x = 960 + 10 - 200 / 2 = 870 and y = 540
    // - 20 - 100 / 2 = 470.
    centred.size_delta = {200, 100};
    centred.anchored_position = {10, -20};
    Rect r = layout_rect(centred, parent);
    EXPECT_FLOAT_EQ(r.x, 870);
    EXPECT_FLOAT_EQ(r.y, 470);
    EXPECT_FLOAT_EQ(r.w, 200);
    EXPECT_FLOAT_EQ(r.h, 100);

    RectTransform bottom_bar;
    bottom_bar.anchor_min = {0, 0};
    bottom_bar.anchor_max = {1, 0};
    bottom_bar.pivot = {0.5f, 0};
    // With anchors stretched across the width, the size is added to the parent's: 1920 - 40 =
    // 1880, which leaves 20 on either side. The anchors meet vertically, so 150 is the height
    // itself.
    bottom_bar.size_delta = {-40, 150};
    r = layout_rect(bottom_bar, parent);
    EXPECT_FLOAT_EQ(r.x, 20);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.w, 1880);
    EXPECT_FLOAT_EQ(r.h, 150);
}

}  // namespace
}  // namespace pc
