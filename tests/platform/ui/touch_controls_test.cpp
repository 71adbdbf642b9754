#include "platform/ui/touch_controls.hpp"

#include "platform/ui/button.hpp"
#include "platform/ui/touch_button.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "support/test_world.hpp"
#include "support/ui_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

constexpr Vec2 kSteer{150, 150}, kOtherSteer{450, 150}, kThrottle{1750, 150}, kEmpty{960, 900},
    kMenuButton{960, 540};

// A 1920 x 1080 screen (canvas units are pixels) with two steering pads at the lower left, a
// throttle pad at the lower right and a menu button in the middle. Each frame runs the touch
// controls, then the UI, as the game's systems do.
class TouchControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pad("SteerLeft", "touch steer left", {100, 100});
        pad("SteerRight", "touch steer right", {400, 100});
        pad("Throttle", "touch throttle", {1700, 100});
        Image& img = test::ui_image(w, canvas, "Menu", {860, 490}, {200, 100}, Color::white());
        img.game_object().add_component<Button>().on_click.add("Test.Menu", [this] { ++clicks; });
    }
    GameObject& pad(std::string name, std::string key, Vec2 corner) {
        Image& img = test::ui_image(w, canvas, std::move(name), corner, {100, 100}, Color::white());
        img.game_object().add_component<TouchButton>().key = std::move(key);
        return img.game_object();
    }
    // One frame in which the given fingers go down, move or lift.
    void frame(std::vector<Touch> events = {}) {
        Input& in = w.engine.input();
        in.begin_frame();
        for (const Touch& t : events) in.touch_event(t.finger_id, t.phase, t.position);
        touch.process(w.engine, 1920, 1080);
        ui.process(w.engine, 1920, 1080);
    }
    [[nodiscard]] bool held(std::string_view key) { return w.engine.input().get_key(key); }

    test::TestWorld w;
    GameObject& canvas = test::ui_canvas(w);
    TouchControls touch;
    UiEventSystem ui;
    int clicks = 0;
};

TEST_F(TouchControlsTest, TwoFingersHoldTwoKeysAtOnceAndEachLiftLetsGoOnlyItsOwn) {
    frame({{3, kSteer, {}, TouchPhase::Began}});
    frame({{7, kThrottle, {}, TouchPhase::Began}});
    EXPECT_TRUE(held("touch steer left"));
    EXPECT_TRUE(held("touch throttle"));
    EXPECT_TRUE(w.engine.input().get_key_down("touch throttle"));
    frame();
    frame();  // still fingers keep their holds
    EXPECT_TRUE(held("touch steer left"));
    EXPECT_TRUE(held("touch throttle"));

    frame({{3, kSteer, {}, TouchPhase::Ended}});
    EXPECT_FALSE(held("touch steer left"));
    EXPECT_TRUE(w.engine.input().get_key_up("touch steer left"));
    EXPECT_TRUE(held("touch throttle"));
    frame({{7, kThrottle, {}, TouchPhase::Canceled}});
    EXPECT_FALSE(held("touch throttle"));
}

// A thumb rocks from one steering pad to the other without lifting; off the pads it holds
// nothing, and back on one it holds again.
TEST_F(TouchControlsTest, AFingerSlidingAcrossThePadsTakesItsHoldAlong) {
    struct Step {
        Vec2 to;
        bool left, right;
    };
    frame({{0, kSteer, {}, TouchPhase::Began}});
    for (Step s : {Step{kOtherSteer, false, true}, Step{kEmpty, false, false}, Step{kSteer, true, false}}) {
        frame({{0, s.to, {}, TouchPhase::Moved}});
        EXPECT_EQ(held("touch steer left"), s.left) << s.to.x << "," << s.to.y;
        EXPECT_EQ(held("touch steer right"), s.right) << s.to.x << "," << s.to.y;
    }
}

TEST_F(TouchControlsTest, AKeyTwoFingersHoldStaysDownUntilTheLastLifts) {
    frame({{0, kSteer, {}, TouchPhase::Began}, {1, {120, 120}, {}, TouchPhase::Began}});
    frame({{0, kSteer, {}, TouchPhase::Ended}});
    EXPECT_TRUE(held("touch steer left"));
    frame({{1, {120, 120}, {}, TouchPhase::Ended}});
    EXPECT_FALSE(held("touch steer left"));
}

// A drag that starts elsewhere (a swipe over the screen) is not a thumb on a pad.
TEST_F(TouchControlsTest, AFingerThatLandsOffThePadsNeverHoldsOne) {
    frame({{0, kEmpty, {}, TouchPhase::Began}});
    frame({{0, kSteer, {}, TouchPhase::Moved}});
    EXPECT_FALSE(held("touch steer left"));
    EXPECT_FALSE(w.engine.input().touch_claimed(0));
}

// While a thumb holds the throttle, the other hand's tap still presses a menu button, and the
// thumb is neither the mouse nor the UI's pointer.
TEST_F(TouchControlsTest, AFingerOnAPadLeavesTheMenusToTheOtherFingers) {
    frame({{0, kThrottle, {}, TouchPhase::Began}});
    EXPECT_TRUE(w.engine.input().touch_claimed(0));
    EXPECT_FALSE(w.engine.input().get_mouse_button(Input::kPrimaryButton));
    frame({{1, kMenuButton, {}, TouchPhase::Began}});
    frame({{1, kMenuButton, {}, TouchPhase::Ended}});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(held("touch throttle"));
    // Sliding the thumb over the button and lifting there clicks nothing.
    frame({{0, kMenuButton, {}, TouchPhase::Moved}});
    frame({{0, kMenuButton, {}, TouchPhase::Ended}});
    EXPECT_EQ(clicks, 1);
    frame();
    EXPECT_FALSE(w.engine.input().touch_claimed(0));
}

TEST_F(TouchControlsTest, APanelInFrontOfAPadTakesTheFinger) {
    test::ui_image(w, canvas, "Panel", {0, 0}, {1920, 1080}, {0, 0, 0, 0.8f});
    frame({{0, kThrottle, {}, TouchPhase::Began}});
    EXPECT_FALSE(held("touch throttle"));
}

TEST_F(TouchControlsTest, APadSwitchedOffUnderAFingerLetsGo) {
    frame({{0, kThrottle, {}, TouchPhase::Began}});
    ASSERT_TRUE(held("touch throttle"));
    GameObject* pad = w.find("Throttle");
    EXPECT_TRUE(pad->get_component<TouchButton>()->held());
    pad->set_active(false);
    frame();
    EXPECT_FALSE(held("touch throttle"));
    EXPECT_FALSE(pad->get_component<TouchButton>()->held());
}

}  // namespace
}  // namespace pc
