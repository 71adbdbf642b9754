#include "app/application.hpp"

#include "app/data_dir.hpp"
#include "app/object_listing.hpp"
#include "app/options.hpp"
#include "app/scenario_runner.hpp"
#include "backends/audio_backend.hpp"
#include "backends/bullet/bullet_physics.hpp"
#include "backends/curl/curl_web.hpp"
#include "backends/desktop/desktop_java_bridge.hpp"
#include "backends/headless/headless_app_services.hpp"
#include "backends/simulated_ads/simulated_ads.hpp"
#include "backends/sqlite/sqlite_prefs.hpp"
#include "content/scenes.hpp"
#include "platform/engine.hpp"
#include "platform/files.hpp"
#include "platform/log.hpp"
#include "platform/wall_clock.hpp"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace pc {
namespace {

std::atomic<bool> g_stop{false};

void on_signal(int) { g_stop = true; }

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
          audio_(engine_, opt.headless),
          ads_(engine_, SimulatedAdSettings::parse(opt.ads)) {
        engine_.set_prefs(*prefs_);
        engine_.set_service<AppServices>(&app_);
        engine_.set_service<WallClock>(&wall_clock_);
        engine_.set_service<Files>(&files_);
        engine_.set_service<Web>(&web_);
        engine_.set_service<JavaBridge>(&bridge_);
        engine_.add_system(bridge_);
        register_scenes(engine_.scenes());
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() { engine_.shutdown(); }

    [[nodiscard]] Engine& engine() { return engine_; }
    [[nodiscard]] const AppServices& app() const { return app_; }

private:
    std::unique_ptr<SqlitePrefs> prefs_;
    HeadlessAppServices app_;
    SystemWallClock wall_clock_;
    LocalFiles files_;
    Engine engine_;
    CurlWeb web_;
    DesktopJavaBridge bridge_;
    BulletPhysics physics_;
    AudioBackend audio_;
    SimulatedAds ads_;
};

int list_scene_objects(Engine& engine, const std::string& name) {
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

// Runs frames at the wall-clock pace of `fps` until a quit is asked for.
void run_paced(Engine& engine, const AppServices& app, int fps) {
    using clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto last = clock::now();
    auto next = last;
    while (!g_stop && !app.quit_requested()) {
        auto now = clock::now();
        engine.frame(std::chrono::duration<double>(now - last).count());
        last = now;
        next += step;
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    }
}

} // namespace

int run_application(int argc, char** argv) {
    ParsedOptions parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        fmt::print(stderr, "pellacourt: {}\n\n{}", parsed.error, usage_text());
        return 2;
    }
    const Options& opt = parsed.options;
    if (opt.help) {
        fmt::print("{}", usage_text());
        return 0;
    }
    set_trace_enabled(opt.trace);

    std::optional<ParsedScript> script;
    if (!opt.script.empty()) {
        auto text = read_file(opt.script);
        if (!text) {
            fmt::print(stderr, "pellacourt: cannot read script {}\n", opt.script);
            return 2;
        }
        script = parse_script(*text);
    }
    // Scripts count log lines; the capture passes every line on to stderr as well.
    std::optional<LogCapture> log;
    if (script) log.emplace().set_echo(true);

    if (!opt.list_objects.empty()) {
        // Building a scene without running it needs no device and no stored profile.
        Engine engine;
        register_scenes(engine.scenes());
        return list_scene_objects(engine, opt.list_objects);
    }

    auto data_dir = resolve_data_dir(opt.data_dir);
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec) log_error("cannot create the data folder {}: {}", data_dir.string(), ec.message());
    auto prefs = SqlitePrefs::open(prefs_file(data_dir));
    if (!prefs) {
        fmt::print(stderr, "pellacourt: no preference store could be opened\n");
        return 1;
    }

    Game game(opt, std::move(prefs), data_dir);
    Engine& engine = game.engine();

    if (!opt.headless)
        log_info("this build draws nothing yet; running headless (use --headless to silence this note)");

    int first = opt.scene.empty() ? 0 : engine.scenes().index_of(opt.scene);
    if (first < 0) {
        fmt::print(stderr, "pellacourt: no scene named {}\n", opt.scene);
        return 2;
    }
    create_core_services(engine);
    engine.scenes().load(first);

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    if (script) {
        const double dt = 1.0 / opt.fps;
        ScenarioRunner runner(engine, opt.fps, [&] { engine.frame(dt); }, &*log);
        return runner.run(*script);
    }
    run_paced(engine, game.app(), opt.fps);
    return 0;
}

} // namespace pc
