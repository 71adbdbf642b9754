/*
 * Feeds touch, mouse, key and axis events into an Input and checks the mouse it makes of them: the
 * first finger down, the pointer, acts as the primary button and moves the mouse axes. begin_frame
 * separates the frames: it ends presses and releases, clears movement and removes fingers that
 * have lifted, so results have to be read before the next call. Held buttons, fingers still down
 * and claims on them last across frames.
 */
#include "platform/input.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace pc {
namespace {

// Touch is filled in the order of its fields, with the delta before the phase, unlike these
// parameters.
Touch finger(int id, TouchPhase phase, Vec2 at, Vec2 delta = {}) { return Touch{id, at, delta, phase}; }

TEST(Input, OneFingerActsAsThePrimaryMouseButtonThroughItsWholeTouch) {
    Input in;
    in.set_touches({finger(0, TouchPhase::Began, {100, 200})});
    EXPECT_TRUE(in.get_mouse_button_down(Input::kPrimaryButton));
    EXPECT_TRUE(in.get_mouse_button(Input::kPrimaryButton));
    EXPECT_EQ(in.mouse_position(), (Vec2{100, 200}));

    // The press lasts one frame, while the hold goes on although no new touch event arrives.
    in.begin_frame();
    EXPECT_FALSE(in.get_mouse_button_down(Input::kPrimaryButton));
    EXPECT_TRUE(in.get_mouse_button(Input::kPrimaryButton));
    EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 0);

    in.begin_frame();
    in.set_touches({finger(0, TouchPhase::Moved, {140, 180}, {40, -20})});
    EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 40 * Input::kAxisPerPixel);
    EXPECT_FLOAT_EQ(in.get_axis("Mouse Y"), -20 * Input::kAxisPerPixel);
    EXPECT_EQ(in.mouse_position(), (Vec2{140, 180}));

    in.begin_frame();
    // A lifted finger stays in the list for this frame so that the release can be read; the next
    // begin_frame removes it.
    in.set_touches({finger(0, TouchPhase::Ended, {140, 180})});
    EXPECT_TRUE(in.get_mouse_button_up(Input::kPrimaryButton));
    EXPECT_FALSE(in.get_mouse_button(Input::kPrimaryButton));

    in.begin_frame();
    EXPECT_EQ(in.touch_count(), 0);
    EXPECT_FALSE(in.get_mouse_button_up(Input::kPrimaryButton));
    EXPECT_EQ(in.pointer_touch(), nullptr);
}

TEST(Input, ASecondFingerNeverTakesOverThePointer) {
    Input in;
    in.touch_event(1, TouchPhase::Began, {10, 10});
    in.touch_event(2, TouchPhase::Began, {50, 50});
    ASSERT_NE(in.pointer_touch(), nullptr);
    EXPECT_EQ(in.pointer_touch()->finger_id, 1);

    in.begin_frame();
    in.touch_event(1, TouchPhase::Ended, {10, 10});
    // Finger 2 was down while finger 1 was the pointer and does not inherit the role when 1 lifts,
    // or the mouse would jump to it. Its movement of 40 pixels therefore leaves Mouse X at 0.
    in.begin_frame();
    in.touch_event(2, TouchPhase::Moved, {90, 50});
    EXPECT_EQ(in.touch_count(), 1);
    EXPECT_FALSE(in.get_mouse_button(Input::kPrimaryButton));
    EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 0);

    // Once every finger is up, the next one to touch is the pointer.
    in.begin_frame();
    in.touch_event(2, TouchPhase::Ended, {90, 50});
    in.begin_frame();
    in.touch_event(3, TouchPhase::Began, {5, 5});
    EXPECT_TRUE(in.get_mouse_button_down(Input::kPrimaryButton));
}

TEST(Input, FingerEventsWithinAFrameAddUpToOneMovement) {
    Input in;
    in.touch_event(0, TouchPhase::Began, {0, 0});
    in.begin_frame();
    in.touch_event(0, TouchPhase::Moved, {10, 0});
    // Movement comes from the positions: (10, 0) from the first event and (15, 5) from the second
    // add up to (25, 5) for the frame.
    in.touch_event(0, TouchPhase::Moved, {25, 5});
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(in.touches()[0].delta_position, (Vec2{25, 5}));
    EXPECT_EQ(in.touches()[0].position, (Vec2{25, 5}));

    in.begin_frame();
    // A finger without events in a frame stays down, but its movement must not be counted twice.
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touches()[0].delta_position, (Vec2{}));
}

TEST(Input, FingerFirstSeenMovingCountsAsTouchingDown) {
    Input in;
    // An unknown id that moves is taken as newly down, so its press is not lost.
    in.touch_event(7, TouchPhase::Moved, {3, 4});
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_TRUE(in.get_mouse_button_down(Input::kPrimaryButton));
    in.touch_event(8, TouchPhase::Ended, {1, 1});  // never went down: ignored
    EXPECT_EQ(in.touch_count(), 1);
}

TEST(Input, TouchesLeaveTheMouseAloneWhenSwitchedOffAndNeverPressOtherButtons) {
    Input in;
    in.set_touches({finger(0, TouchPhase::Began, {1, 1})});
    EXPECT_FALSE(in.get_mouse_button(Input::kSecondaryButton));
    EXPECT_FALSE(in.get_mouse_button(Input::kMiddleButton));
    // The switch takes effect at once, in the middle of the press, and the touches themselves stay
    // readable.
    in.set_touch_acts_as_mouse(false);
    EXPECT_FALSE(in.get_mouse_button(Input::kPrimaryButton));
    EXPECT_FALSE(in.get_mouse_button_down(Input::kPrimaryButton));
    EXPECT_EQ(in.touch_count(), 1);
}

TEST(Input, RealMouseAndPointerFingerAddUp) {
    Input in;
    in.mouse_button_event(Input::kMiddleButton, true);
    in.mouse_move({0, 0}, {1.5f, 0});
    in.set_touches({finger(0, TouchPhase::Began, {0, 0}, {10, 0})});
    EXPECT_TRUE(in.get_mouse_button(Input::kMiddleButton));
    // The mouse's movement is already in axis units, so just the finger's 10 pixels are scaled
    // before the two are added.
    EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 1.5f + 10 * Input::kAxisPerPixel);
    in.begin_frame();
    EXPECT_TRUE(in.get_mouse_button(Input::kMiddleButton));
    EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 0);
}

// What the player plays with now is the device that last pressed something; a touch key an
// on-screen pad holds and a resting stick say nothing.
TEST(Input, TheLastDeviceIsTheOneThatLastPressedSomething) {
    struct Case {
        const char* what;
        std::function<void(Input&)> event;
        InputDevice expected;
    };
    const Case cases[] = {
        {"key", [](Input& in) { in.key_event("w", true); }, InputDevice::Keyboard},
        {"pad button", [](Input& in) { in.key_event("gamepad a", true); }, InputDevice::Gamepad},
        {"stick pushed", [](Input& in) { in.set_axis("gamepad left x", -0.8f); }, InputDevice::Gamepad},
        {"stick resting", [](Input& in) { in.set_axis("gamepad left x", 0.1f); }, InputDevice::Touch},
        {"mouse button", [](Input& in) { in.mouse_button_event(0, true); }, InputDevice::Mouse},
        {"mouse moved",
         [](Input& in) {
             in.mouse_move({5, 5}, {5, 5});
         },
         InputDevice::Touch},
        {"finger",
         [](Input& in) {
             in.touch_event(4, TouchPhase::Began, {1, 1});
         },
         InputDevice::Touch},
        {"finger list",
         [](Input& in) {
             in.set_touches({finger(2, TouchPhase::Began, {1, 1})});
         },
         InputDevice::Touch},
        {"touch key", [](Input& in) { in.key_event("touch throttle", true); }, InputDevice::Touch},
        {"key let go", [](Input& in) { in.key_event("w", false); }, InputDevice::Touch},
    };
    for (const Case& c : cases) {
        Input in;
        EXPECT_EQ(in.last_device(), InputDevice::None);
        // Every case starts after a touch, so a case that says nothing leaves it there.
        in.touch_event(9, TouchPhase::Began, {0, 0});
        // W stays down through the setup, so the case that lets it go releases a key that is held.
        // Finger 8 comes after it and makes Touch the last device again.
        in.key_event("w", true);
        in.touch_event(9, TouchPhase::Ended, {0, 0});
        in.begin_frame();
        in.touch_event(8, TouchPhase::Began, {0, 0});
        in.begin_frame();
        c.event(in);
        EXPECT_EQ(in.last_device(), c.expected) << c.what;
    }
}

TEST(Input, AClaimedFingerIsNotTheMouseAndIsReleasedWhenItLifts) {
    Input in;
    in.touch_event(0, TouchPhase::Began, {10, 10});
    // Claiming works within the frame of the touch, so a control on the screen can take the finger
    // before the mouse press is read.
    in.claim_touch(0);
    EXPECT_EQ(in.pointer_touch(), nullptr);
    EXPECT_FALSE(in.get_mouse_button_down(Input::kPrimaryButton));
    in.begin_frame();
    in.touch_event(0, TouchPhase::Ended, {10, 10});
    // The claim lasts through the frame of the lift, so whoever reads the release still finds the
    // finger claimed.
    EXPECT_TRUE(in.touch_claimed(0));
    in.begin_frame();
    EXPECT_FALSE(in.touch_claimed(0));
    // The same id going down again is a new finger, free for the mouse.
    in.touch_event(0, TouchPhase::Began, {10, 10});
    EXPECT_TRUE(in.get_mouse_button_down(Input::kPrimaryButton));
}

}  // namespace
}  // namespace pc
