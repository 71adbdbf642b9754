/*
 * Pushes hand-made SDL events into the queue, steps the world and reads the result from the
 * engine's input or the window's events. SdlInput is registered as an engine system, so an event
 * takes effect during the next step and not when it is pushed. The window is 400 x 300 and
 * off-screen, which fixes the pixel values the tests expect. The gamepad test goes through a
 * virtual pad instead of the push helpers.
 */
#include "backends/sdl/sdl_input.hpp"

#include "backends/sdl/sdl_window.hpp"
#include "platform/gamepad.hpp"
#include "support/test_world.hpp"
#include "support/virtual_gamepad.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

namespace pc {
namespace {

// Events pushed into SDL's queue reach the engine's input as a device's would.
class SdlInputTest : public ::testing::Test {
protected:
    // The window comes first because SdlInput is built on it. The flush comes last and throws away
    // events raised by opening the window, so a test sees its own.
    void SetUp() override {
        std::string error;
        window = SdlWindow::open(
            {.title = "test", .width = 400, .height = 300, .offscreen = true, .vsync = false}, error);
        ASSERT_TRUE(window) << error;
        input = std::make_unique<SdlInput>(*window);
        w.engine.add_system(*input);
        w.engine.set_service<AppEvents>(&window->events());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Runs even when SetUp stopped at a failed window, and input is then still null.
    void TearDown() override {
        if (input) w.engine.remove_system(*input);
    }
    // SDL copies the event into its queue, so a local one is enough.
    void push(SDL_Event e) { SDL_PushEvent(&e); }
    void key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        push(e);
    }
    void finger(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        // Down, motion and up share this id, which makes them one touch. Positions are fractions
        // of the window, measured from the top left.
        e.tfinger.fingerId = 77;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    void window_event(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        // Ties the event to this window, as SDL does for real ones.
        e.window.windowID = SDL_GetWindowID(window->native());
        push(e);
    }

    // Members are destroyed in reverse order, so input goes before the window it refers to, and
    // both go before the world.
    test::TestWorld w;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SdlInput> input;
};

struct KeyCase {
    SDL_Keycode key;
    const char* name;
};

TEST_F(SdlInputTest, KeysArriveUnderTheirLowerCaseNames) {
    for (auto [k, name] :
         {KeyCase{SDLK_ESCAPE, "escape"}, KeyCase{SDLK_w, "w"}, KeyCase{SDLK_LSHIFT, "left shift"},
          KeyCase{SDLK_LCTRL, "left ctrl"}, KeyCase{SDLK_RETURN, "return"}, KeyCase{SDLK_KP_ENTER, "enter"},
          KeyCase{SDLK_AC_BACK, "escape"}, KeyCase{SDLK_SPACE, "space"}}) {
        // Each key is released before the next case. Two keys map to "escape", and one still held
        // would hide the fresh press of the other.
        key(k, true);
        w.step(1);
        EXPECT_TRUE(w.engine.input().get_key_down(name)) << name;
        key(k, false);
        w.step(1);
        EXPECT_TRUE(w.engine.input().get_key_up(name)) << name;
    }
}

TEST_F(SdlInputTest, MouseButtonsAndPositionUsePixelsFromTheBottomLeft) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 100;
    e.button.y = 50;
    push(e);
    w.step(1);
    EXPECT_TRUE(w.engine.input().get_mouse_button_down(1));
    // SDL counts y from the top and the engine from the bottom: 300 - 50 = 250. The right button
    // is 1 here, not SDL's own number.
    EXPECT_EQ(w.engine.input().mouse_position(), (Vec2{100, 250}));
}

TEST_F(SdlInputTest, ATapWithinOneFrameIsSeenBeganThenEnded) {
    finger(SDL_FINGERDOWN, 0.25f, 0.5f);
    finger(SDL_FINGERUP, 0.25f, 0.5f);
    // Both events are waiting before this step, yet the frame shows Began alone; Ended is kept for
    // the next frame, and the touch is gone in the third. The position is 0.25 x 400 = 100 and (1
    // - 0.5) x 300 = 150.
    w.step(1);
    ASSERT_EQ(w.engine.input().touch_count(), 1);
    EXPECT_EQ(w.engine.input().touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(w.engine.input().touches()[0].position, (Vec2{100, 150}));
    w.step(1);
    ASSERT_EQ(w.engine.input().touch_count(), 1);
    EXPECT_EQ(w.engine.input().touches()[0].phase, TouchPhase::Ended);
    w.step(1);
    EXPECT_EQ(w.engine.input().touch_count(), 0);
}

TEST_F(SdlInputTest, AMovingFingerReportsMovedWithItsDelta) {
    finger(SDL_FINGERDOWN, 0.5f, 0.5f);
    w.step(1);
    SDL_Event e{};
    e.type = SDL_FINGERMOTION;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.6f;
    e.tfinger.y = 0.5f;
    // The delta is a fraction of the width too: 0.1 x 400 = 40 pixels.
    e.tfinger.dx = 0.1f;
    push(e);
    w.step(1);
    ASSERT_EQ(w.engine.input().touch_count(), 1);
    EXPECT_EQ(w.engine.input().touches()[0].phase, TouchPhase::Moved);
    EXPECT_NEAR(w.engine.input().touches()[0].delta_position.x, 40, 1e-3);
}

TEST_F(SdlInputTest, LosingFocusAndMinimisingAreReportedOnceEach) {
    std::vector<std::string> seen;
    window->events().on_focus_changed.add("Test.Focus",
                                          [&](bool f) { seen.push_back(f ? "focus" : "blur"); });
    window->events().on_pause_changed.add("Test.Pause",
                                          [&](bool p) { seen.push_back(p ? "pause" : "resume"); });
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    // A repeat with no change of state, which must add nothing to seen.
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    window_event(SDL_WINDOWEVENT_MINIMIZED);
    window_event(SDL_WINDOWEVENT_RESTORED);
    window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    w.step(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
}

TEST_F(SdlInputTest, QuitAsksTheApplicationToQuit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    w.step(1);
    // The request must show both on the input system and on the application it was passed to.
    EXPECT_TRUE(input->quit_requested());
    EXPECT_TRUE(w.app.quit_requested());
}

TEST_F(SdlInputTest, GamepadButtonsAndSticksArriveAndBackIsEscape) {
    test::VirtualGamepad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    // The new pad is noticed while a frame runs, so it is counted after a step.
    w.step(1);
    ASSERT_EQ(input->gamepad_count(), 1);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -1);
    // SDL reports up as negative, while the engine's axis is positive upwards, so -1 arrives as 1.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -1);  // pushed up
    w.step(1);
    EXPECT_TRUE(w.engine.input().get_key_down(gamepad::kA));
    EXPECT_NEAR(w.engine.input().get_axis(gamepad::kLeftX), -1, 1e-3);
    EXPECT_NEAR(w.engine.input().get_axis(gamepad::kLeftY), 1, 1e-3);
    pad.button(SDL_CONTROLLER_BUTTON_B, true);
    w.step(1);
    EXPECT_TRUE(w.engine.input().get_key_down("escape"));
    pad.button(SDL_CONTROLLER_BUTTON_B, false);
    w.step(1);
    EXPECT_TRUE(w.engine.input().get_key_up("escape"));
}

}  // namespace
}  // namespace pc
