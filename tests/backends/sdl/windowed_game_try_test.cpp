#include "backends/bullet/bullet_physics.hpp"
#include "backends/gl/gl_renderer.hpp"
#include "backends/headless/null_audio.hpp"
#include "backends/sdl/sdl_input.hpp"
#include "backends/sdl/sdl_window.hpp"
#include "content/scenes.hpp"
#include "core/scene_names.hpp"
#include "platform/control_bindings.hpp"
#include "platform/prefs.hpp"
#include "platform/rigidbody.hpp"
#include "platform/ui/touch_controls.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "platform/ui/ui_layout.hpp"
#include "support/test_world.hpp"
#include "support/x_test_input.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace pc {
namespace {

// The game's own scenes in a real window on an X display, played with XTest clicks as a new
// player would: the menu's PLAY, the garage's PLAY, then the mission offer's ACCEPT. Runs under
// scripts/try-under-xvfb.sh and is skipped where there is no X display.
class WindowedGameTry : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        std::string error;
        window =
            SdlWindow::open({.title = "Pellacourt try", .width = 960, .height = 540, .vsync = false}, error);
        ASSERT_TRUE(window) << error;
        renderer = GlRenderer::create({}, error);
        ASSERT_TRUE(renderer) << error;
        renderer->present = [this] { window->swap(); };
        renderer->set_ui_events(&ui);
        input = std::make_unique<SdlInput>(*window);
        Engine& e = w.engine;
        e.set_service<Screen>(&window->screen());
        e.set_service<Audio>(&audio);
        e.add_system(audio);
        physics = std::make_unique<BulletPhysics>(e);
        e.add_system(*input);
        e.add_system(touch);
        e.add_system(controls);
        e.add_system(ui);
        e.add_system(*renderer);
        w.prefs().set_int("Bool", 1);  // the consent popup was answered in an earlier run
        register_scenes(e.scenes());
        create_core_services(e);
        e.scenes().load(scene_names::kMainMenu);
        SDL_RaiseWindow(window->native());
        frames(120);  // the menu is up and its first fade is over
    }
    void TearDown() override {
        if (!renderer) return;
        w.engine.shutdown();
        for (System* s :
             std::initializer_list<System*>{renderer.get(), &ui, &controls, &touch, input.get(), &audio})
            w.engine.remove_system(*s);
        physics.reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            w.step(1);
            SDL_Delay(2);
        }
    }
    bool frames_until(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) frames(1);
        return done();
    }
    [[nodiscard]] bool shown(const char* name) const {
        GameObject* g = w.find(name);
        return g && g->active_in_hierarchy();
    }
    // A real click at the centre of control `name` where the window shows it.
    void click(const char* name) {
        GameObject* g = w.find(name);
        ASSERT_TRUE(g && g->active_in_hierarchy()) << name;
        const Screen& s = window->screen();
        Vec2 c{};
        for (const UiNode& n : layout_ui(w.engine, s.width, s.height))
            if (n.object == g) c = n.center();
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window->native(), &wx, &wy);
        const float k = 1 / s.pixel_ratio;
        x.move_to(wx + static_cast<int>(c.x * k),
                  wy + static_cast<int>((static_cast<float>(s.height) - c.y) * k));
        frames(3);
        x.mouse_button(true);
        frames(3);
        x.mouse_button(false);
        frames(3);
    }

    // Finger `id` goes down, moves or lifts at the centre of `name` as the window shows it,
    // through SDL's own finger events.
    void finger(Uint32 type, SDL_FingerID id, const char* name) {
        GameObject* g = w.find(name);
        ASSERT_TRUE(g && g->active_in_hierarchy()) << name;
        const Screen& s = window->screen();
        Vec2 c{};
        for (const UiNode& n : layout_ui(w.engine, s.width, s.height))
            if (n.object == g) c = n.center();
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = c.x / static_cast<float>(s.width);
        e.tfinger.y = 1 - c.y / static_cast<float>(s.height);
        e.tfinger.pressure = 1;
        SDL_PushEvent(&e);
    }

    test::TestWorld w;
    NullAudio audio;
    std::unique_ptr<BulletPhysics> physics;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<SdlInput> input;
    TouchControls touch;
    ControlBindings controls;
    UiEventSystem ui;
    test::XTestInput x;
};

TEST_F(WindowedGameTry, ClicksOnPlayTheGaragePlayAndAcceptStartAMission) {
    ASSERT_TRUE(x.ok());
    ASSERT_EQ(w.engine.active_scene().name(), scene_names::kMainMenu);
    click("EnablePanel_Garage");
    // A real click goes to whatever lies at that point, so the test waits until PlayButton is up
    // and Panels0 is gone.
    ASSERT_TRUE(frames_until([&] { return shown("PlayButton") && !shown("Panels0"); }));
    click("PlayButton");
    ASSERT_TRUE(frames_until([&] { return w.engine.active_scene().name() == scene_names::kGameplay; }))
        << "a click on the garage's PLAY must start the ride";
    frames(60);

    // Into the first mission's zone, as the scenario runner's ride-into does.
    GameObject* zone = w.find("MissionZone0");
    GameObject* player = w.engine.find_with_tag("Player");
    ASSERT_TRUE(zone && player);
    // The body may sit on a parent of the tagged object, and it is the body's transform that has
    // to move.
    Rigidbody* body = player->get_component_in_parent<Rigidbody>();
    ASSERT_TRUE(body);
    body->transform().set_position(zone->transform().position());
    // Entering the zone is noticed while frames run, so the panel is waited for.
    ASSERT_TRUE(frames_until([&] { return shown("MissionInfoPanel"); }, 300));
    frames(30);
    click("AcceptMission");
    EXPECT_TRUE(frames_until([&] { return !shown("MissionInfoPanel"); }, 120))
        << "a click on ACCEPT must take the offer";
    // The picture is written when the variable names a folder; otherwise the test leaves no file.
    if (const char* dir = std::getenv("PELLACOURT_TRY_SHOTS")) {
        EXPECT_TRUE(renderer->write_png((std::filesystem::path(dir) / "windowed_game_try.png").string()));
    }
}

// Two thumbs on the riding pads through SDL's finger events: the pads come up under the first
// touch, the right thumb holds the throttle while the left holds RIGHT, and the bike rides off
// turning right; lifting both lets go of both.
TEST_F(WindowedGameTry, TwoThumbsOnThePadsRideAndSteerThroughSdlFingers) {
    click("EnablePanel_Garage");
    ASSERT_TRUE(frames_until([&] { return shown("PlayButton") && !shown("Panels0"); }));
    click("PlayButton");
    ASSERT_TRUE(frames_until([&] { return w.engine.active_scene().name() == scene_names::kGameplay; }));
    frames(60);
    GameObject* player = w.engine.find_with_tag("Player");
    ASSERT_TRUE(player);
    Rigidbody* body = player->get_component_in_parent<Rigidbody>();
    ASSERT_TRUE(body);
    // A first touch anywhere says the player plays by touch.
    SDL_Event tap{};
    tap.type = SDL_FINGERDOWN;
    tap.tfinger.fingerId = 9;
    tap.tfinger.x = tap.tfinger.y = 0.5f;
    SDL_PushEvent(&tap);
    tap.type = SDL_FINGERUP;
    frames(2);
    SDL_PushEvent(&tap);
    ASSERT_TRUE(frames_until([&] { return shown("TouchThrottle"); }, 30));
    const float heading = body->transform().euler_angles().y;
    finger(SDL_FINGERDOWN, 21, "TouchThrottle");
    frames(60);
    finger(SDL_FINGERDOWN, 22, "TouchSteerRight");
    frames(90);
    EXPECT_GT(body->velocity().length(), 3.0f) << "the throttle pad under a thumb must drive the bike";
    EXPECT_GT(w.engine.input().control("steer"), 0.5f) << "RIGHT under the other thumb must steer";
    const float turned = std::remainder(body->transform().euler_angles().y - heading, 360.0f);
    EXPECT_GT(turned, 5.0f) << "the bike must turn right";
    if (const char* dir = std::getenv("PELLACOURT_TRY_SHOTS")) {
        EXPECT_TRUE(renderer->write_png((std::filesystem::path(dir) / "windowed_two_thumbs.png").string()));
    }
    finger(SDL_FINGERUP, 22, "TouchSteerRight");
    finger(SDL_FINGERUP, 21, "TouchThrottle");
    frames(3);
    EXPECT_EQ(w.engine.input().control("steer"), 0);
    EXPECT_EQ(w.engine.input().control("throttle"), 0);
}

}  // namespace
}  // namespace pc
