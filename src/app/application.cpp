#include "app/application.hpp"

#include "app/autopilot_command.hpp"
#include "app/data_dir.hpp"
#include "app/demo_script.hpp"
#include "app/object_listing.hpp"
#include "app/options.hpp"
#include "app/quality_setting.hpp"
#include "app/scenario_runner.hpp"
#include "app/scene_timings.hpp"
#include "backends/audio_backend.hpp"
#include "backends/bullet/bullet_physics.hpp"
#include "backends/curl/curl_web.hpp"
#include "backends/desktop/desktop_java_bridge.hpp"
#include "backends/gl/gl_renderer.hpp"
#include "backends/gltf/gltf_model_loader.hpp"
#include "backends/headless/headless_app_services.hpp"
#include "backends/headless/held_motion_sensor.hpp"
#include "backends/sdl/sdl_app_services.hpp"
#include "backends/sdl/sdl_input.hpp"
#include "backends/sdl/sdl_window.hpp"
#include "backends/simulated_ads/simulated_ads.hpp"
#include "backends/simulated_store/simulated_store.hpp"
#include "backends/sqlite/sqlite_prefs.hpp"
#include "backends/stb/icon_files.hpp"
#include "content/content_data.hpp"
#include "content/game_audio.hpp"
#include "content/scenes.hpp"
#include "core/asset_folder.hpp"
#include "core/player_settings.hpp"
#include "core/scene_names.hpp"
#include "crosspromo/jar_loader.hpp"
#include "platform/app_events.hpp"
#include "platform/audio_pause.hpp"
#include "platform/background_work.hpp"
#include "platform/control_bindings.hpp"
#include "platform/engine.hpp"
#include "platform/files.hpp"
#include "platform/frame_stats.hpp"
#include "platform/log.hpp"
#include "platform/motion_sensor.hpp"
#include "platform/rumble.hpp"
#include "platform/screen.hpp"
#include "platform/ui/touch_controls.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "platform/wall_clock.hpp"
#include "platform/window_settings.hpp"

#include <fmt/format.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <sstream>
#include <thread>

namespace pc {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The attract mode: a mission that does not go to plan (a courier wedged in traffic, say) is
// logged and the ride restarts for the next one; the demo stops only when it cannot restart.
void play_demo(ScenarioRunner& runner, const std::vector<ParsedScript>& missions,
               const ParsedScript& recovery) {
    for (std::size_t i = 0; i < missions.size(); ++i) {
        if (runner.run(missions[i]) == 0) continue;
        log_warning("demo: mission {} of the career did not go to plan; the ride restarts", i + 1);
        if (runner.run(recovery) != 0) {
            log_error("demo: the ride could not be restarted; the demo stops");
            return;
        }
    }
}

// A fresh folder under the system's temporary one, removed with everything in it at the end.
struct DemoFolder {
    std::filesystem::path path;
    DemoFolder() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        std::error_code ec;
        do path = base / fmt::format("pellacourt-demo-{:08x}", random());
        while (!std::filesystem::create_directory(path, ec) && !ec);
        if (ec) log_error("no folder for the demo's profile under {}: {}", base.string(), ec.message());
    }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;
    ~DemoFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The first SIGINT or SIGTERM ends the run after the frame under way, with the profile
// closed; a second one ends the process at once.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void on_signal(int signal) {
    if (g_signal.exchange(signal) != 0) std::_Exit(128 + signal);
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Where a desktop opens the phone store's own links; a setting like the promotion list's.
std::string store_web_base() {
    std::string base = env("PELLACOURT_STORE_URL");
    return base.empty() ? "https://play.google.com" : base;
}

double seconds_since(SteadyClock::time_point t) {
    return std::chrono::duration<double>(SteadyClock::now() - t).count();
}

// The window and what draws into it and reads from it.
struct Display {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;  // after the window: destroyed before it
    std::unique_ptr<SdlInput> input;
};

// Everything a run needs, in an order that lets the engine destroy its scenes while every
// service the components use still exists.
class Game {
public:
    Game(const Options& opt, std::unique_ptr<SqlitePrefs> prefs, const std::filesystem::path& data_dir)
        : prefs_(std::move(prefs)),
          files_(data_dir.string()),
          web_(engine_.main_thread()),
          bridge_(engine_, env("PELLACOURT_INSTALLED_PACKAGES"), [] { return 160.0f; }),
          physics_(engine_),
          audio_(engine_, opt.headless || opt.offscreen),
          ads_(engine_, SimulatedAdSettings::parse(opt.ads)),
          store_(engine_, SimulatedStoreSettings::parse(opt.store)),
          headless_screen_{opt.width, opt.height},
          // A script's frames are a fixed step: its pictures stay the same from run to run.
          quality_(engine_, RenderQuality::parse(opt.quality), opt.script.empty()) {
        engine_.set_prefs(*prefs_);
        engine_.set_service<Screen>(&headless_screen_);
        engine_.set_service<UiEventSystem>(&ui_);
        engine_.set_service<AppServices>(
            opt.headless || opt.offscreen ? static_cast<AppServices*>(&headless_app_) : &desktop_app_);
        engine_.set_service<WallClock>(&wall_clock_);
        engine_.set_service<Files>(&files_);
        engine_.set_service<Web>(&web_);
        engine_.set_service<JavaBridge>(&bridge_);
        engine_.set_service<ModelLoader>(&models_);
        // Where the renderer finds them: in the asset folder once installed, else beside the game.
        icon_files_.set_folder(std::filesystem::exists(asset_folder() / "icons" / "cash.png")
                                   ? asset_folder() / "icons"
                                   : std::filesystem::path(GlRenderer::beside_executable("assets/icons")));
        engine_.set_service<IconPictures>(&icon_files_);
        engine_.set_service<MotionSensor>(&held_motion_);
        engine_.add_system(bridge_);
        register_scenes(engine_.scenes());
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() { engine_.shutdown(); }

    // Opens the window (or the off-screen context) and the renderer; false with a reason when
    // there is no display to draw on.
    bool open_display(const Options& opt, std::string& error) {
        auto d = std::make_unique<Display>();
        const WindowSettings stored = WindowSettings::load(*prefs_);
        const bool fullscreen = opt.fullscreen || (!opt.size_given && stored.mode != WindowMode::Windowed);
        d->window = SdlWindow::open({.width = opt.size_given ? opt.width : stored.size.width,
                                     .height = opt.size_given ? opt.height : stored.size.height,
                                     .fullscreen = fullscreen,
                                     .offscreen = opt.offscreen,
                                     .vsync = stored.vsync,
                                     .max_fps = opt.max_fps_given ? opt.max_fps : stored.max_fps},
                                    error);
        if (!d->window) return false;
        // Opening takes a borderless full screen; the exclusive mode needs its display mode set.
        if (!opt.size_given && !opt.fullscreen && stored.mode == WindowMode::Fullscreen)
            d->window->apply(stored);
        RendererOptions renderer_options;
        std::error_code ec;
        if (auto font = asset_folder() / "fonts" / "DejaVuSans.ttf"; std::filesystem::exists(font, ec))
            renderer_options.font_path = font.string();
        if (auto font = asset_folder() / "fonts" / "display.otf"; std::filesystem::exists(font, ec))
            renderer_options.display_font_path = font.string();
        if (auto icons = asset_folder() / "icons" / "cash.png"; std::filesystem::exists(icons, ec))
            renderer_options.icon_folder = icons.parent_path().string();
        d->renderer = GlRenderer::create(renderer_options, error);
        if (!d->renderer) return false;
        SdlWindow* window = d->window.get();
        d->renderer->present = [window] { window->swap(); };
        d->renderer->set_ui_events(&ui_);
        d->input = std::make_unique<SdlInput>(*d->window);
        engine_.set_service<Screen>(&d->window->screen());
        engine_.set_service<WindowControl>(d->window.get());
        engine_.set_service<AppEvents>(&d->window->events());
        engine_.set_service<Rumble>(d->input.get());
        if (d->input->has_accelerometer()) engine_.set_service<MotionSensor>(d->input.get());
        engine_.set_service<Screenshot>(d->renderer.get());
        engine_.add_system(*d->input);
        // An off-screen context never has focus; only a real window pauses the game.
        if (!opt.offscreen) {
            AppEvents& events = d->window->events();
            events.on_focus_changed.add("pause_for_focus_loss", [this](bool focus) {
                if (!focus) pause_for_focus_loss(engine_);
            });
            events.on_pause_changed.add("pause_while_minimised", [this](bool paused) { minimised(paused); });
        }
        display_ = std::move(d);
        return true;
    }

    // After the devices, before drawing: the keyboard's riding controls and the UI's input.
    void add_input_readers() {
        // The player's remapped controls, reachable by the settings that change them.
        controls_.load(*prefs_);
        // The UI keeps the margin the player set from the screen's edges, in a window or not.
        if (Screen* screen = engine_.service<Screen>())
            screen->safe_inset = PlayerSettings::safe_area(*prefs_);
        engine_.set_service<ControlBindings>(&controls_);
        // Fingers on the on-screen controls become keys before the bindings read the keys.
        engine_.add_system(touch_);
        engine_.add_system(controls_);
        engine_.add_system(ui_);
        if (display_) engine_.add_system(*display_->renderer);
    }

    [[nodiscard]] Engine& engine() { return engine_; }
    // The accelerometer a script tilts; it stands in for the device's own once a script does.
    [[nodiscard]] HeldMotionSensor& scripted_motion() {
        engine_.set_service<MotionSensor>(&held_motion_);
        return held_motion_;
    }
    [[nodiscard]] const AppServices& app() const { return *engine_.service<AppServices>(); }
    [[nodiscard]] GlRenderer* renderer() const { return display_ ? display_->renderer.get() : nullptr; }

private:
    void minimised(bool paused) {
        auto* audio = engine_.service<AudioPause>();
        if (paused) {
            pause_for_focus_loss(engine_);
            audio_was_paused_ = audio && audio->paused();
            if (audio) audio->set_paused(true);
        } else if (audio) {
            audio->set_paused(audio_was_paused_);
        }
    }

    std::unique_ptr<SqlitePrefs> prefs_;
    HeadlessAppServices headless_app_;
    SdlAppServices desktop_app_{store_web_base()};
    SystemWallClock wall_clock_;
    LocalFiles files_;
    Engine engine_;
    CurlWeb web_;
    DesktopJavaBridge bridge_;
    BulletPhysics physics_;
    GltfModelLoader models_;
    IconFiles icon_files_;
    AudioBackend audio_;
    SimulatedAds ads_;
    SimulatedStore store_;
    // Without a window the UI still lays out and takes scripted pointers on a screen this size.
    Screen headless_screen_;
    TouchControls touch_;
    HeldMotionSensor held_motion_;  // a machine without an accelerometer reads nothing
    ControlBindings controls_;
    UiEventSystem ui_;
    QualitySetting quality_;
    std::unique_ptr<Display> display_;
    bool audio_was_paused_ = false;
};

int list_scene_objects(const std::string& name) {
    // Building a scene without running it needs no device and no stored profile.
    Engine engine;
    register_scenes(engine.scenes());
    int index = engine.scenes().index_of(name);
    if (index < 0) {
        fmt::print(stderr, "no scene named {}\n", name);
        return 2;
    }
    Scene scene(engine, name, index);
    engine.scenes().build(index, scene);
    fmt::print("{}", list_objects(scene));
    return 0;
}

// An --assets folder with a content/ sub-folder stands in for every shipped file; one that
// holds the content files alone replaces only the content.
void use_asset_folder(const std::string& given) {
    std::error_code ec;
    if (!given.empty() && std::filesystem::is_directory(std::filesystem::path(given) / "content", ec))
        set_asset_folder(std::filesystem::absolute(given, ec));
    else
        set_asset_folder(find_asset_folder(std::filesystem::read_symlink("/proc/self/exe", ec)));
}

int check_assets(const std::string& folder) {
    const GameContent c =
        load_content(folder.empty() ? default_content_folder() : std::filesystem::path(folder));
    for (const std::string& e : c.errors) fmt::print(stderr, "{}\n", e);
    fmt::print(
        "{}: {} bikes, {} missions, {} reward days, {} shop items, {} buildings, {} city districts; {} "
        "faults\n",
        c.folder.string(), c.bikes.size(), c.missions.size(), c.reward_days.size(), c.shop.size(),
        c.city.buildings.size(), c.city.plan ? c.city.plan->districts.size() : 0, c.errors.size());
    return c.complete() ? 0 : 1;
}

// Runs frames as the clock goes until a quit is asked for: paced by vsync in a window, by
// sleeping to the frame rate otherwise.
void run_live(Game& game, int fps, bool paced_by_display, const std::function<void(double)>& measured) {
    const auto step =
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto last = SteadyClock::now();
    auto next = last;
    while (g_signal == 0 && !game.app().quit_requested()) {
        auto now = SteadyClock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        game.engine().frame(dt);
        measured(seconds_since(now));
        if (paced_by_display) continue;
        next += step;
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    }
}

void add_shot_command(ScenarioRunner& runner, GlRenderer* renderer) {
    runner.add_command("shot", [renderer](const ScriptLine& line, std::string& error) {
        if (line.words.size() != 2) {
            error = "shot takes 1 argument";
            return ScenarioRunner::Outcome::ScriptError;
        }
        if (!renderer) {
            error = "shot needs the renderer: run in a window or with --offscreen";
            return ScenarioRunner::Outcome::ScriptError;
        }
        if (!renderer->write_png(line.words[1])) {
            error = fmt::format("could not write {}", line.words[1]);
            return ScenarioRunner::Outcome::ScriptError;
        }
        return ScenarioRunner::Outcome::Ok;
    });
}

// "tilt X Y Z": the accelerometer reads X Y Z m/s² from the next frame on; "tilt none": it
// reads nothing, as on a machine without one.
void add_tilt_command(ScenarioRunner& runner, Game& game) {
    runner.add_command("tilt", [&game](const ScriptLine& line, std::string& error) {
        const auto& w = line.words;
        if (w.size() == 2 && w[1] == "none") {
            game.scripted_motion().hold(std::nullopt);
            return ScenarioRunner::Outcome::Ok;
        }
        float v[3] = {};
        bool ok = w.size() == 4;
        for (std::size_t i = 0; ok && i < 3; ++i) {
            const std::string& s = w[i + 1];
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v[i]);
            ok = ec == std::errc() && end == s.data() + s.size() && std::isfinite(v[i]);
        }
        if (!ok) {
            error = "tilt takes x y z in m/s\u00b2, or none";
            return ScenarioRunner::Outcome::ScriptError;
        }
        game.scripted_motion().hold(Vec3{v[0], v[1], v[2]});
        return ScenarioRunner::Outcome::Ok;
    });
}

}  // namespace

int run_application(int argc, char** argv) {
    const auto started = SteadyClock::now();
    ParsedOptions parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        fmt::print(stderr, "pellacourt: {}\n\n{}", parsed.error, usage_text());
        return 2;
    }
    Options opt = parsed.options;
    if (opt.help) {
        fmt::print("{}", usage_text());
        return 0;
    }
    if (opt.version) {
        fmt::print("pellacourt {}\n", PELLACOURT_VERSION);
        return 0;
    }
    set_trace_enabled(opt.trace);
    use_asset_folder(opt.assets);
    if (opt.check_assets) return check_assets(opt.assets);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    if (!opt.list_objects.empty()) return list_scene_objects(opt.list_objects);
    // The shipped content is read and checked on a worker while the profile, the window and
    // its driver open; the first scene to ask for it waits only for what is left.
    if (opt.assets.empty()) read_game_content_ahead(default_content_folder());

    std::optional<ParsedScript> script;
    if (!opt.script.empty()) {
        auto text = read_file(opt.script);
        if (!text) {
            fmt::print(stderr, "pellacourt: cannot read script {}\n", opt.script);
            return 2;
        }
        script = parse_script(*text);
    }
    // Scripts count log lines; the counter passes every line on to stderr as well.
    if (!opt.assets.empty()) set_game_content(load_content(opt.assets));
    // The attract mode rides a profile of its own, so a player's cash and career stay as they were.
    std::optional<DemoFolder> demo_folder;
    std::vector<ParsedScript> demo;
    if (opt.demo) {
        for (const std::string& part : demo_scripts(game_content())) demo.push_back(parse_script(part));
        script = parse_script(demo_recovery_script());
        if (opt.scene.empty()) opt.scene = std::string(scene_names::kGameplay);
        if (opt.ads.empty()) opt.ads = "enabled=0";
        if (opt.data_dir.empty()) opt.data_dir = demo_folder.emplace().path.string();
    }
    std::optional<LogCounter> log;
    if (script) log.emplace(ScenarioRunner::log_texts(*script)).set_echo(true);

    auto data_dir = resolve_data_dir(opt.data_dir);
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec) log_error("cannot create the data folder {}: {}", data_dir.string(), ec.message());
    auto prefs = SqlitePrefs::open(prefs_file(data_dir));
    if (!prefs) {
        fmt::print(stderr, "pellacourt: no preference store could be opened\n");
        return 1;
    }

    if (!opt.headless && !opt.offscreen && env("DISPLAY").empty() && env("WAYLAND_DISPLAY").empty()) {
        log_info("no display found: running headless (pass --offscreen to render without a display)");
        opt.headless = true;
    }
    const std::string unsaved = prefs->unsaved_reason();
    // The game's sounds are synthesised on a worker while the window and its context open;
    // the sound manager, created after them, waits for them only if they are not done yet.
    auto sounds = run_in_background([] { (void)game_audio(); });
    // Static meshes may be readied for the physics on a worker, as below.
    set_mesh_preparer(bullet_mesh_preparer());
    // A scene named on the command line shows first, with no loading screen to build it behind.
    std::future<void> ahead;
    if (auto work = scene_work_ahead(opt.scene)) ahead = std::async(std::launch::async, std::move(work));
    Game game(opt, std::move(prefs), data_dir);
    Engine& engine = game.engine();
    if (!opt.headless) {
        std::string error;
        if (!game.open_display(opt, error)) {
            log_error("no window could be opened ({}); running headless", error);
            opt.headless = true;
        }
    }
    game.add_input_readers();
    if (!opt.screenshot.empty() && !game.renderer()) {
        fmt::print(stderr,
                   "pellacourt: --screenshot needs the renderer: run in a window or with --offscreen\n");
        return 2;
    }

    int first = opt.scene.empty() ? 0 : engine.scenes().index_of(opt.scene);
    if (first < 0) {
        fmt::print(stderr, "pellacourt: no scene named {}\n", opt.scene);
        return 2;
    }
    create_core_services(engine);
    if (!unsaved.empty()) JarLoader::DisplayToastMessage(engine, unsaved);
    // A scene named on the command line has no loading screen of its own before it: drawn, it
    // takes the loader's path (built, its meshes, textures and shaders made ready unseen, then
    // switched to) so that its first frame costs what any does. Without a renderer there is
    // nothing to make ready and it goes live in the first frame.
    if (first != 0 && game.renderer())
        engine.scenes().load_async(opt.scene);
    else
        engine.scenes().load(first);

    FrameStats stats;
    SceneTimings timings(started);
    auto measured = [&](double seconds) {
        stats.add(seconds);
        if (!opt.scene_timings) return;
        if (std::string line =
                timings.frame(engine.active_scene().name(), seconds, engine.scenes().loading());
            !line.empty())
            log_info("{}", line);
    };
    int code = 0;
    if (script) {
        const double dt = 1.0 / opt.fps;
        ScenarioRunner runner(
            engine, opt.fps,
            [&] {
                auto start = SteadyClock::now();
                engine.frame(dt);
                measured(seconds_since(start));
            },
            &*log);
        add_shot_command(runner, game.renderer());
        add_autopilot_commands(runner, engine);
        add_tilt_command(runner, game);
        runner.stop_when([] { return g_signal != 0; });
        if (opt.demo)
            play_demo(runner, demo, *script);
        else
            code = runner.run(*script);
    } else {
        run_live(game, opt.fps, game.renderer() && !opt.offscreen, measured);
    }
    if (!opt.screenshot.empty() && !game.renderer()->write_png(opt.screenshot)) {
        fmt::print(stderr, "pellacourt: could not write {}\n", opt.screenshot);
        code = code ? code : 1;
    }
    if (opt.frame_stats) fmt::print("{}\n", stats.summary());
    if (opt.scene_timings)
        for (const std::string& line : timings.summary()) log_info("{}", line);
    if (const int signal = g_signal) {
        log_info("stopping on signal {}; the profile is closed on the way out", signal);
        code = 128 + signal;
    }
    return code;
}

}  // namespace pc
