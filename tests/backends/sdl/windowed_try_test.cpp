/*
 * Checks that a mouse, a keyboard and a gamepad can each press a button in a real window. Two
 * buttons on a canvas add their names to clicks, so a test can tell which was pressed and how
 * often. Mouse and keys pass through the X server and the pad through SDL; they meet in SdlInput
 * and go on to the control bindings and the UI event system. Events are delivered in real time, so
 * each action is followed by a few frames before its effect is checked.
 */
#include "backends/gl/gl_renderer.hpp"
#include "backends/sdl/sdl_input.hpp"
#include "backends/sdl/sdl_window.hpp"
#include "platform/control_bindings.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/focus_scope.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "support/test_world.hpp"
#include "support/ui_fixture.hpp"
#include "support/virtual_gamepad.hpp"
#include "support/x_test_input.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace pc {
namespace {

// The game's window on a real X display, driven by a user's mouse and keyboard through the X
// server and by a gamepad through SDL. Runs under a virtual display (scripts/try-under-xvfb.sh)
// and is skipped where there is no X display.
class WindowedTry : public ::testing::Test {
protected:
    void SetUp() override {
        // Leaves SetUp with nothing built. The hint that follows has to come before the window
        // opens, as SDL chooses its video driver then.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        std::string error;
        window =
            SdlWindow::open({.title = "Pellacourt try", .width = 640, .height = 360, .vsync = false}, error);
        ASSERT_TRUE(window) << error;
        renderer = GlRenderer::create({}, error);
        ASSERT_TRUE(renderer) << error;
        // Hands each finished frame to the window, which owns the buffer swap.
        renderer->present = [this] { window->swap(); };
        renderer->set_ui_events(&ui);
        input = std::make_unique<SdlInput>(*window);
        w.engine.set_service<Screen>(&window->screen());
        w.engine.add_system(*input);
        w.engine.add_system(controls);
        w.engine.add_system(ui);
        w.engine.add_system(*renderer);

        GameObject& canvas = test::ui_canvas(w);
        canvas.add_component<FocusScope>();  // a menu: the keys and the pad move its focus
        // Play starts at (300, 400) and is 400 x 200, so its middle is (500, 500), the point the
        // mouse test aims at. Garage lies to its right at the same height, so left and right move
        // between them.
        for (auto [name, x] : {std::pair{"Play", 300.0f}, std::pair{"Garage", 1220.0f}}) {
            Image& img = test::ui_image(w, canvas, name, {x, 400}, {400, 200}, {0.2f, 0.5f, 0.9f, 1});
            // The name is copied into the callback, which outlives the loop variable.
            img.game_object().add_component<Button>().on_click.add(
                std::string("Try.") + name, [this, n = std::string(name)] { clicks.push_back(n); });
            test::ui_element(w, img.game_object(), "Caption", {0, 0}, {400, 200}).add_component<Text>().text =
                name;
        }
        SDL_RaiseWindow(window->native());
        frames(10);
    }
    void TearDown() override {
        // The renderer is null after a skip or a failed window, and no system was registered then.
        // Otherwise the systems leave in the reverse of the order they were added, before the
        // members are destroyed.
        if (!renderer) return;
        w.engine.remove_system(*renderer);
        w.engine.remove_system(ui);
        w.engine.remove_system(controls);
        w.engine.remove_system(*input);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            w.step(1);
            // Gives the X server and SDL wall time to pass events on between frames.
            SDL_Delay(5);
        }
    }
    // Screen position of a point given in canvas units of the 1920 x 1080 layout.
    std::pair<int, int> on_screen(float ux, float uy) {
        // The canvas counts y from the bottom and the screen from the top. In a 640 x 360 window
        // the point (500, 500) becomes 166 across and 360 - 166 = 194 down, to which the window's
        // own position is added.
        int wx = 0, wy = 0, ww = 0, wh = 0;
        SDL_GetWindowPosition(window->native(), &wx, &wy);
        SDL_GetWindowSize(window->native(), &ww, &wh);
        return {wx + static_cast<int>(ux / 1920 * static_cast<float>(ww)),
                wy + wh - static_cast<int>(uy / 1080 * static_cast<float>(wh))};
    }

    test::TestWorld w;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<SdlInput> input;
    ControlBindings controls;
    UiEventSystem ui;
    std::vector<std::string> clicks;
};

TEST_F(WindowedTry, AMouseClickOnAButtonPressesIt) {
    test::XTestInput x;
    ASSERT_TRUE(x.ok());
    auto [px, py] = on_screen(500, 500);
    x.move_to(px, py);
    frames(5);
    // Nothing may be hovered, hence the check for null before the name is read.
    EXPECT_EQ(ui.hovered() ? ui.hovered()->name() : "", "Play");
    x.mouse_button(true);
    frames(3);
    x.mouse_button(false);
    frames(3);
    // Comparing the whole list also catches a second click from the same press and release.
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
    if (const char* dir = std::getenv("PELLACOURT_TRY_SHOTS")) {
        EXPECT_TRUE(renderer->write_png((std::filesystem::path(dir) / "windowed_try.png").string()));
    }
}

TEST_F(WindowedTry, KeyboardMovesTheFocusAndReturnPresses) {
    test::XTestInput x;
    ASSERT_TRUE(x.ok());
    auto [px, py] = on_screen(960, 900);  // over the window, away from the buttons
    x.move_to(px, py);
    frames(5);
    // These are X key symbols. Each key is let go before the next, so both count as separate
    // presses: Tab brings the focus in, and Right takes it to the right-hand button.
    for (unsigned long k : {0xff09ul /* Tab */, 0xff53ul /* Right */}) {
        x.key(k, true);
        frames(2);
        x.key(k, false);
        frames(2);
    }
    ASSERT_TRUE(ui.focused());
    EXPECT_EQ(ui.focused()->name(), "Garage");
    x.key(0xff0d, true);  // Return
    frames(2);
    x.key(0xff0d, false);
    frames(2);
    // The pointer is away from both buttons, so this click can have come from the focus alone.
    EXPECT_EQ(clicks, std::vector<std::string>{"Garage"});
}

TEST_F(WindowedTry, AGamepadMovesTheFocusAndItsAButtonPresses) {
    test::VirtualGamepad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    // The pad is picked up while frames run, so it cannot be counted straight after it is created.
    frames(3);
    ASSERT_EQ(input->gamepad_count(), 1);
    // Two rights end on Garage whether the first one merely sets the focus or already moves it,
    // and the left then returns to Play.
    for (auto b : {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                   SDL_CONTROLLER_BUTTON_DPAD_LEFT}) {
        pad.button(b, true);
        frames(2);
        pad.button(b, false);
        frames(2);
    }
    ASSERT_TRUE(ui.focused());
    EXPECT_EQ(ui.focused()->name(), "Play");
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    frames(2);
    // A fully pulled trigger reads as 1 under the binding's name, so the pad also reaches the game
    // controls while a menu has the focus.
    EXPECT_NEAR(w.engine.input().control("throttle"), 1, 1e-3);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    frames(2);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    frames(2);
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
}

}  // namespace
}  // namespace pc
