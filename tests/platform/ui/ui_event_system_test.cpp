/*
 * Drives the UI event system with mouse, touch, key and gamepad input, and checks which control is
 * clicked, focused or tinted. The fixture's helpers write one frame of input into the engine and
 * then call `ui.process` directly, so most tests run without stepping the world. Buttons made by
 * the fixture append their name to `clicks`, the list that the tests compare. Panels, groups and
 * labels laid over the buttons show what stops a pointer and what lets it through.
 */
#include "platform/ui/ui_event_system.hpp"

#include "platform/gamepad.hpp"
#include "platform/screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/focus_scope.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "support/input_feed.hpp"
#include "support/test_world.hpp"
#include "support/ui_fixture.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

// A 1920 x 1080 screen, so canvas units are pixels. The canvas is a menu: a focus scope.
class UiEventSystemTest : public ::testing::Test {
protected:
    // Keys and gamepad move focus within a scope, so the keyboard tests depend on this component;
    // the test with no menu up disables it again.
    void SetUp() override { canvas.add_component<FocusScope>(); }
    // Adds an image and puts the Button on the same object, with a handler that records the name.
    // `corner` is the lower left corner measured from the parent's, with y growing upwards. A
    // control added later under the same parent lies in front.
    Button& button(GameObject& parent, std::string name, Vec2 corner, Vec2 size = {200, 100}) {
        Image& img = test::ui_image(w, parent, name, corner, size, Color::white());
        auto& b = img.game_object().add_component<Button>();
        b.on_click.add("Test." + name, [this, name] { clicks.push_back(name); });
        return b;
    }
    // One frame with the mouse at `p`, the left button going to `down`.
    void mouse(Vec2 p, bool down) {
        // Opens a new input frame first, so that presses and releases from the previous call no
        // longer count as new.
        w.engine.input().begin_frame();
        w.engine.input().mouse_move(p, {});
        // Sends a button event only when the state changes. Two calls with `down` true are
        // therefore one press that moves, which is what the slider drag relies on.
        if (down != w.engine.input().get_mouse_button(0)) w.engine.input().mouse_button_event(0, down);
        ui.process(w.engine, 1920, 1080);
    }
    void click(Vec2 p) {
        mouse(p, true);
        mouse(p, false);
    }
    // Takes two frames, one with the key going down and one with it going up, so the next call
    // with the same key is a fresh press. A test that must look at the input within the press
    // frame has to write the frames out itself.
    void key(std::string_view k) {
        Input& in = w.engine.input();
        in.begin_frame();
        in.key_event(k, true);
        ui.process(w.engine, 1920, 1080);
        in.begin_frame();
        in.key_event(k, false);
        ui.process(w.engine, 1920, 1080);
    }
    // Replaces the whole touch list with one finger in the given phase; a tap takes two calls,
    // Began and then Ended.
    void touch(Vec2 p, TouchPhase phase) {
        w.engine.input().begin_frame();
        w.engine.input().set_touches({{0, p, {}, phase}});
        ui.process(w.engine, 1920, 1080);
    }

    test::TestWorld w;
    UiEventSystem ui;
    std::vector<std::string> clicks;
    // Built from `w`, so it must stay declared after it: members are initialised in the order of
    // declaration.
    GameObject& canvas = test::ui_canvas(w);
};

// Frames without input do no layout; a control shown meanwhile still takes the next click, and
// one hidden meanwhile does not.
TEST_F(UiEventSystemTest, AControlShownWhileNothingIsPressedTakesTheNextClick) {
    Screen screen{1920, 1080};
    test::InputFeed feed{w.engine};
    w.engine.set_service<Screen>(&screen);
    // Here the engine runs the event system as part of `w.step`, unlike the tests that call
    // `process` themselves, so the idle frames are real ones.
    w.engine.add_system(ui);
    // Both buttons cover the same rectangle, so the click at (150, 150) tells them apart by their
    // active state alone.
    GameObject& old_one = button(canvas, "Old", {100, 100}).game_object();
    GameObject& new_one = button(canvas, "New", {100, 100}).game_object();
    new_one.set_active(false);
    w.step(3);
    old_one.set_active(false);
    new_one.set_active(true);
    w.step(3);
    feed.next_frame([](Input& in) {
        in.mouse_move({150, 150}, {});
        in.mouse_button_event(0, true);
    });
    w.step();
    feed.next_frame([](Input& in) { in.mouse_button_event(0, false); });
    w.step();
    EXPECT_EQ(clicks, std::vector<std::string>{"New"});
    // `ui` is declared after `w` and so is destroyed before it; the engine must let go of the
    // system first.
    w.engine.remove_system(ui);
}

TEST_F(UiEventSystemTest, MouseDownAndUpOnAButtonPressesItOnce) {
    button(canvas, "Play", {100, 100});
    click({150, 150});
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
}

TEST_F(UiEventSystemTest, ReleasingOutsideTheButtonCancelsThePress) {
    button(canvas, "Play", {100, 100});
    mouse({150, 150}, true);
    // The press began on the button, but a click needs the release there too; (900, 900) is far
    // outside its 100..300 by 100..200.
    mouse({900, 900}, false);
    EXPECT_TRUE(clicks.empty());
}

// One way of laying a full-screen panel over a button. The click is stopped when the group blocks
// raycasts and the graphic is a target; switching off either one lets it through.
struct Cover {
    const char* name;
    bool blocks_raycasts;
    bool graphic_is_target;
    bool reaches_button;
};

class UiCoverTest : public UiEventSystemTest, public ::testing::WithParamInterface<Cover> {};

TEST_P(UiCoverTest, APanelInFrontBlocksUnlessItsGroupOrGraphicLetsPointersThrough) {
    const Cover& c = GetParam();
    button(canvas, "Play", {100, 100});
    GameObject& group = test::ui_element(w, canvas, "Overlay", {0, 0}, {1920, 1080});
    group.add_component<CanvasGroup>().blocks_raycasts = c.blocks_raycasts;
    // Added after the button and as large as the screen, so it lies in front of it at the clicked
    // point. Half transparent still counts as visible.
    test::ui_image(w, group, "Shade", {0, 0}, {1920, 1080}, {0, 0, 0, 0.5f}).raycast_target =
        c.graphic_is_target;
    click({150, 150});
    EXPECT_EQ(clicks.size(), c.reaches_button ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Covers, UiCoverTest,
                         ::testing::Values(Cover{"BlockingPanel", true, true, false},
                                           Cover{"GroupLetsThrough", false, true, true},
                                           Cover{"GraphicNotATarget", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiEventSystemTest, ButtonUnderANonInteractableGroupIsNotPressed) {
    GameObject& group = test::ui_element(w, canvas, "Menu", {0, 0}, {1920, 1080});
    // The flag sits on the parent and not on the button, so this checks that the state of a group
    // reaches the controls below it.
    group.add_component<CanvasGroup>().interactable = false;
    button(group, "Play", {100, 100});
    click({150, 150});
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiEventSystemTest, TextOnAButtonPassesThePressToTheButton) {
    Button& b = button(canvas, "Play", {100, 100});
    // The caption covers the whole button, so the pointer meets the text first; with its default
    // settings the text must not take the press.
    test::ui_element(w, b.game_object(), "Caption", {0, 0}, {200, 100}).add_component<Text>().text = "Play";
    click({150, 150});
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiEventSystemTest, AFingerTapPressesAButton) {
    button(canvas, "Play", {100, 100});
    touch({150, 150}, TouchPhase::Began);
    // A finger that has only come down is not yet a click; the click comes when it lifts on the
    // button.
    EXPECT_TRUE(clicks.empty());
    touch({150, 150}, TouchPhase::Ended);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiEventSystemTest, DraggingASliderFollowsThePointerWithinItsRange) {
    GameObject& g = test::ui_element(w, canvas, "Volume", {100, 100}, {1000, 50});
    auto& s = g.add_component<Slider>();
    s.min_value = 0;
    s.max_value = 10;
    std::vector<float> seen;
    s.on_value_changed.add("Test.Volume", [&](float v) { seen.push_back(v); });
    // The slider spans x 100 to 1100, so x = 350 is (350 - 100) / 1000 = 0.25 of the way, or 2.5
    // in a range of 0 to 10. In the same way 850 gives 7.5, and 5000 lies past the end and is held
    // at 10.
    mouse({350, 120}, true);
    EXPECT_FLOAT_EQ(s.value(), 2.5f);
    mouse({850, 120}, true);
    EXPECT_FLOAT_EQ(s.value(), 7.5f);
    mouse({5000, 120}, true);
    EXPECT_FLOAT_EQ(s.value(), 10.0f);
    mouse({5000, 120}, false);
    mouse({100, 120}, false);  // hovering without a press changes nothing
    EXPECT_FLOAT_EQ(s.value(), 10.0f);
    // Three entries for five mouse frames: the release at the same place and the hover afterwards
    // notify nobody.
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 7.5f, 10.0f}));
}

TEST_F(UiEventSystemTest, ArrowKeysFocusTheFirstControlThenMoveTowardsTheNeighbourAndReturnPresses) {
    button(canvas, "Top", {800, 800});
    button(canvas, "Middle", {800, 500});
    button(canvas, "Right", {1300, 500});
    // With nothing focused yet, the first arrow gives focus to a control instead of moving it, so
    // Top is focused and not the one below.
    key("down");
    ASSERT_TRUE(ui.focused());
    EXPECT_EQ(ui.focused()->name(), "Top");
    // Canvas y grows upwards, so down leads from y = 800 to Middle at y = 500. Right stands at the
    // same height as Middle, further along x.
    key("down");
    EXPECT_EQ(ui.focused()->name(), "Middle");
    key("right");
    EXPECT_EQ(ui.focused()->name(), "Right");
    key("right");  // nothing further right: focus stays
    EXPECT_EQ(ui.focused()->name(), "Right");
    key("return");
    EXPECT_EQ(clicks, std::vector<std::string>{"Right"});
}

TEST_F(UiEventSystemTest, GamepadDpadAndStickMoveFocusAndAPresses) {
    button(canvas, "Left", {100, 500});
    button(canvas, "Right", {1300, 500});
    // Points right, yet lands on Left, because the first direction only brings the focus in.
    key(gamepad::kDpadRight);
    EXPECT_EQ(ui.focused()->name(), "Left");
    Input& in = w.engine.input();
    in.begin_frame();
    // A stick pushed this far counts as one step to the right, like a press of the pad.
    in.set_axis(gamepad::kLeftX, 0.9f);
    ui.process(w.engine, 1920, 1080);
    EXPECT_EQ(ui.focused()->name(), "Right");
    in.begin_frame();
    ui.process(w.engine, 1920, 1080);  // still held: no second move
    // Centres the stick before A is pressed, so the press acts on Right with no direction held.
    in.set_axis(gamepad::kLeftX, 0);
    key(gamepad::kA);
    EXPECT_EQ(clicks, std::vector<std::string>{"Right"});
}

TEST_F(UiEventSystemTest, FocusSkipsControlsHiddenBehindABlockingPanel) {
    button(canvas, "Covered", {100, 900});
    // Covers y 700 to 1080 across the full width and is added after Covered, which spans y 900 to
    // 1000 and is wholly behind it. Visible lies below the panel, so tab must pass over the first
    // button and land there.
    test::ui_image(w, canvas, "Popup", {0, 700}, {1920, 380}, Color::black());
    button(canvas, "Visible", {100, 100});
    key("tab");
    EXPECT_EQ(ui.focused()->name(), "Visible");
}

TEST_F(UiEventSystemTest, LooksFollowHoverPressFocusAndDisabledStates) {
    Button& b = button(canvas, "Play", {100, 100});
    GameObject& o = b.game_object();
    ui.process(w.engine, 1920, 1080);
    EXPECT_EQ(ui.tint(o), ui.looks.normal);
    mouse({150, 150}, false);
    EXPECT_EQ(ui.tint(o), ui.looks.hovered);
    mouse({150, 150}, true);
    EXPECT_EQ(ui.tint(o), ui.looks.pressed);
    // The pointer has left and the button is up, so neither hover nor press applies; what remains
    // is the focus that the press gave.
    mouse({900, 900}, false);
    EXPECT_EQ(ui.tint(o), ui.looks.focused);
    // The tint is read without another `process` call, so it has to follow the control's present
    // state. Disabled wins although the button still has the focus.
    b.interactable = false;
    EXPECT_EQ(ui.tint(o), ui.looks.disabled);
}

TEST_F(UiEventSystemTest, ADestroyedFocusedButtonLeavesNoDanglingFocus) {
    Button& b = button(canvas, "Play", {100, 100});
    key("tab");
    ASSERT_EQ(ui.focused(), &b.game_object());
    w.engine.destroy(b.game_object());
    // Lets the engine carry out the destruction. `ui` is not registered as a system in this test,
    // so the focus must clear without a `process` call in between.
    w.step(1);
    EXPECT_EQ(ui.focused(), nullptr);
    key("return");
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiEventSystemTest, WithNoMenuOrPopupUpTheArrowsAndReturnPressNothing) {
    // This canvas gets no focus scope, and the next lines switch off the one on the menu canvas,
    // which leaves no scope for keys to work in.
    GameObject& hud = test::ui_canvas(w, "Hud");
    button(hud, "Brake", {100, 100});
    canvas.get_component<FocusScope>()->set_enabled(false);
    for (std::string_view k : {std::string_view("down"), std::string_view("tab"), std::string_view("right"),
                               std::string_view("return"), gamepad::kA})
        key(k);
    EXPECT_EQ(ui.focused(), nullptr);
    EXPECT_TRUE(clicks.empty());
    click({150, 150});  // the pointer still works on the riding screen
    EXPECT_EQ(clicks, std::vector<std::string>{"Brake"});
    // A click outside any scope presses the button but does not leave it focused, so a later
    // return key has nothing to press.
    EXPECT_EQ(ui.focused(), nullptr);
}

TEST_F(UiEventSystemTest, APopupTakesTheFocusAndEscapeBeforeThePanelBehindIt) {
    button(canvas, "Menu", {100, 100});
    // A child of the menu canvas with a scope of its own, so two scopes are active at once and the
    // inner one has to win. Claim ends up at x 700, to the right of Menu at x 100, which makes
    // Menu the natural target of the left key below.
    GameObject& popup = test::ui_element(w, canvas, "Popup", {600, 300}, {800, 500});
    int cancels = 0;
    popup.add_component<FocusScope>().on_cancel.add("Test.Close", [&] { ++cancels; });
    button(popup, "Claim", {100, 100});
    key("tab");
    ASSERT_TRUE(ui.focused());
    EXPECT_EQ(ui.focused()->name(), "Claim");
    key("left");  // Menu lies outside the popup
    EXPECT_EQ(ui.focused()->name(), "Claim");

    // Written out instead of calling `key`, because `get_key_down` must be read in the frame of
    // the press, before the next `begin_frame`.
    Input& in = w.engine.input();
    in.begin_frame();
    in.key_event("escape", true);
    ui.process(w.engine, 1920, 1080);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(in.get_key_down("escape")) << "the panel behind must not see the key";
    // Releases the key so that the second escape is a new press and not the first one still held.
    in.key_event("escape", false);

    // The menu canvas keeps its scope, but that scope has no cancel handler here, so escape stays
    // readable for the rest of the game.
    popup.set_active(false);
    in.begin_frame();
    in.key_event("escape", true);
    ui.process(w.engine, 1920, 1080);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(in.get_key_down("escape")) << "with no popup the key reaches the game";
}

// One kind of overlay that shows nothing or takes no pointers. `make` gets the common starting
// scene and changes just what its case is about.
struct Invisible {
    const char* name;
    void (*make)(Image& cover, Text& label, CanvasGroup& group);
};

class UiInvisibleTest : public UiEventSystemTest, public ::testing::WithParamInterface<Invisible> {};

TEST_P(UiInvisibleTest, NothingUnseenTakesTheClick) {
    button(canvas, "Play", {100, 100});
    GameObject& layer = test::ui_element(w, canvas, "Layer", {0, 0}, {1920, 1080});
    auto& group = layer.add_component<CanvasGroup>();
    Image& cover = test::ui_image(w, layer, "Cover", {0, 0}, {1920, 1080}, {0, 0, 0, 0.5f});
    // Starts disabled so that the label cases are not decided by the image; the image cases switch
    // it back on and then make it unseen in their own way.
    cover.set_enabled(false);
    Text& label = test::ui_element(w, layer, "Label", {0, 0}, {1920, 1080}).add_component<Text>();
    label.text = "AD NOT READY!";
    GetParam().make(cover, label, group);
    click({150, 150});
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
}

INSTANTIATE_TEST_SUITE_P(Covers, UiInvisibleTest,
                         ::testing::Values(Invisible{"ALabel", [](Image&, Text&, CanvasGroup&) {}},
                                           Invisible{"AnEmptyTargetLabel",
                                                     [](Image&, Text& t, CanvasGroup&) {
                                                         // Being a raycast target is not enough: a label with
                                                         // no text draws nothing, so the click must still
                                                         // pass.
                                                         t.raycast_target = true;
                                                         t.text.clear();
                                                     }},
                                           Invisible{"AClearImage",
                                                     [](Image& i, Text&, CanvasGroup&) {
                                                         i.set_enabled(true);
                                                         i.color.a = 0;
                                                     }},
                                           Invisible{"AFadedOutPanel",
                                                     [](Image& i, Text&, CanvasGroup& g) {
                                                         i.set_enabled(true);
                                                         // The image itself keeps an opacity of 0.5; the
                                                         // group's zero, multiplied in, is what makes it
                                                         // unseen.
                                                         g.set_alpha(0);
                                                     }},
                                           Invisible{"AnInactiveImage",
                                                     [](Image& i, Text&, CanvasGroup&) {
                                                         i.set_enabled(true);
                                                         i.game_object().set_active(false);
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiEventSystemTest, ATurnedButtonTakesClicksWhereItIsDrawn) {
    // 400 x 100 about its centre (500, 150); turned a quarter it spans y 0..300 at x 450..550.
    Button& b = button(canvas, "Turned", {300, 100}, {400, 100});
    auto& rt = *b.game_object().get_component<RectTransform>();
    // The helper placed the button by its corner. With the pivot moved to the middle, the position
    // has to name the centre: 300 + 400 / 2 = 500 and 100 + 100 / 2 = 150.
    rt.pivot = {0.5f, 0.5f};
    rt.anchored_position = {500, 150};
    b.game_object().transform().set_local_euler_angles({0, 0, 90});
    // Inside the turned shape only: unturned, the button would end at y = 200.
    click({500, 280});
    EXPECT_EQ(clicks, std::vector<std::string>{"Turned"});
    click({350, 150});  // inside the unturned rectangle only
    EXPECT_EQ(clicks.size(), 1u);
    b.game_object().transform().set_local_euler_angles({});
    // Half size about the same centre gives x 400 to 600 and y 125 to 175. So 330, inside the
    // full-size button, must miss, while 590 must hit.
    b.game_object().transform().set_local_scale({0.5f, 0.5f, 1});
    click({330, 150});  // scaled about the centre: 400..600 wide now
    EXPECT_EQ(clicks.size(), 1u);
    click({590, 150});
    EXPECT_EQ(clicks.size(), 2u);
}

// Tries light, dark, grey and saturated control colours, since an outline that suits one of them
// could vanish on another. Mid grey is a hard case, being far from neither black nor white.
TEST(FocusOutline, StandsOutAtLeastThreeToOneAgainstAnyControlColour) {
    for (Color c : {Color{0.15f, 0.45f, 0.85f, 1}, Color::white(), Color::black(), Color{0.5f, 0.5f, 0.5f, 1},
                    Color{0.95f, 0.8f, 0.2f, 1}, Color{0.2f, 0.7f, 0.3f, 1}, Color{0.85f, 0.2f, 0.2f, 1}}) {
        EXPECT_GE(contrast_ratio(focus_outline_color(c), c), 3.0f) << c.r << " " << c.g << " " << c.b;
    }
    // Fixes the scale of the ratio itself: white against black is (1 + 0.05) / (0 + 0.05) = 21,
    // the largest value it can take.
    EXPECT_NEAR(contrast_ratio(Color::white(), Color::black()), 21.0f, 1e-3f);
}

}  // namespace
}  // namespace pc
