/*
 * Drives the input state with touch and mouse events and reads it back through the mouse-style
 * queries. begin_frame separates frames: it ends one-frame button edges, clears movement, settles
 * live touches to stationary and drops ended ones. Events therefore belong after it, before the
 * frame's queries.
 */
#include "platform/input.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

// Takes the phase ahead of the position, unlike Touch itself, so that the delta can default to
// zero.
Touch finger(int id, TouchPhase phase, Vec2 at, Vec2 delta = {}) { return Touch{id, at, delta, phase}; }

TEST(Input, OneFingerActsAsThePrimaryMouseButtonThroughItsWholeTouch) {
    Input in;
    in.set_touches({finger(0, TouchPhase::Began, {100, 200})});
    EXPECT_TRUE(in.get_mouse_button_down(Input::kPrimaryButton));
    EXPECT_TRUE(in.get_mouse_button(Input::kPrimaryButton));
    EXPECT_EQ(in.mouse_position(), (Vec2{100, 200}));

    // No event arrives in this frame, yet the button stays held; only the down edge has passed.
    in.begin_frame();
    EXPECT_FALSE(in.get_mouse_button_down(Input::kPrimaryButton));
    EXPECT_TRUE(in.get_mouse_button(Input::kPrimaryButton));
    EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 0);

    in.begin_frame();
    in.set_touches({finger(0, TouchPhase::Moved, {140, 180}, {40, -20})});
    EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 40 * Input::kAxisPerPixel);
    // Pixel movement is scaled by a constant and keeps its sign on both axes.
    EXPECT_FLOAT_EQ(in.get_axis("Mouse Y"), -20 * Input::kAxisPerPixel);
    EXPECT_EQ(in.mouse_position(), (Vec2{140, 180}));

    in.begin_frame();
    in.set_touches({finger(0, TouchPhase::Ended, {140, 180})});
    // The ended touch stays readable for this one frame, giving the up edge while the button
    // already reads as released.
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
    // Finger 1 is dropped here, leaving finger 2 as the only touch. It still does not become the
    // pointer, so its movement gives neither a button nor an axis value.
    in.begin_frame();
    in.touch_event(2, TouchPhase::Moved, {90, 50});
    EXPECT_EQ(in.touch_count(), 1);
    EXPECT_FALSE(in.get_mouse_button(Input::kPrimaryButton));
    EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 0);

    // Once every finger is up, the next one to touch is the pointer.
    in.begin_frame();
    in.touch_event(2, TouchPhase::Ended, {90, 50});
    in.begin_frame();
    // Finger 2 has been lifted and cleared, so finger 3 starts with no other touch down and takes
    // the pointer.
    in.touch_event(3, TouchPhase::Began, {5, 5});
    EXPECT_TRUE(in.get_mouse_button_down(Input::kPrimaryButton));
}

TEST(Input, FingerEventsWithinAFrameAddUpToOneMovement) {
    Input in;
    in.touch_event(0, TouchPhase::Began, {0, 0});
    // Ends the frame of the touch-down, so the moves below are reported as Moved.
    in.begin_frame();
    in.touch_event(0, TouchPhase::Moved, {10, 0});
    in.touch_event(0, TouchPhase::Moved, {25, 5});
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    // The events carry positions only. The steps (10, 0) and (15, 5) add up to (25, 5), measured
    // from where the finger stood when the frame began.
    EXPECT_EQ(in.touches()[0].delta_position, (Vec2{25, 5}));
    EXPECT_EQ(in.touches()[0].position, (Vec2{25, 5}));

    in.begin_frame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touches()[0].delta_position, (Vec2{}));
}

TEST(Input, FingerFirstSeenMovingCountsAsTouchingDown) {
    Input in;
    // The touch-down event may be missing, so an unknown finger that moves is taken as having just
    // landed. An unknown finger that ends is dropped.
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
    // The switch takes effect at once, even for a touch already down, and hides only the mouse
    // emulation; the touch list stays.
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
    // Mouse movement adds in as given, while the finger's 10 pixels are scaled first.
    EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 1.5f + 10 * Input::kAxisPerPixel);
    in.begin_frame();
    // A held button carries over to the next frame, but movement does not.
    EXPECT_TRUE(in.get_mouse_button(Input::kMiddleButton));
    EXPECT_FLOAT_EQ(in.get_axis("Mouse X"), 0);
}

}  // namespace
}  // namespace pc
