/*
 * Sets up and tears down a world for cross-promotion tests, with its services working on a
 * temporary folder of their own. The constructor clears the static state and registers the
 * services with the engine; the destructor clears the state again and deletes the folder. Helpers
 * step frames until a condition holds, list the cached files and read banner images.
 */
#include "support/crosspromo_world.hpp"

#include "crosspromo/jar_loader.hpp"
#include "crosspromo/qor_manager.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace pc::test {
namespace {

std::string make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pellacourt-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer. On failure it returns
    // null and the folder name stays empty.
    char* made = ::mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

}  // namespace

// Statics outlive a single world, so values left by one test would otherwise reach the next.
void reset_crosspromo_statics() {
    QOR_Manager::Instance.reset();
    JarLoader::LoggingEnabled = false;
    JarLoader::ScriptReady = false;
    JarLoader::ActivityContext = {};
    JarLoader::JavaClass = {};
}

CrossPromoWorld::CrossPromoWorld(std::string installed_packages, WebLimits limits)
    : data_dir(make_temp_dir()),
      files(data_dir),
      web(w.engine.main_thread(), limits),
      bridge(w.engine, installed_packages, [] { return 160.0f; }) {
    reset_crosspromo_statics();
    set_trace_enabled(true);
    w.engine.set_service<Web>(&web);
    w.engine.set_service<Files>(&files);
    w.engine.set_service<WallClock>(&clock);
    w.engine.set_service<JavaBridge>(&bridge);
}

CrossPromoWorld::~CrossPromoWorld() {
    set_trace_enabled(false);
    reset_crosspromo_statics();
    std::error_code ec;
    // An empty name means that no folder was made. The error_code form keeps a failed removal from
    // throwing out of the destructor.
    if (!data_dir.empty()) std::filesystem::remove_all(data_dir, ec);
}

bool CrossPromoWorld::run_until(const std::function<bool()>& done, double frame_dt) {
    // The limit is real time and not frames, because the answers come from a worker that does not
    // follow the simulated clock.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        w.step(1, frame_dt);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

std::vector<std::string> CrossPromoWorld::cache_names() const {
    std::vector<std::string> names;
    for (const auto& f : files.list_files(files.persistent_data_path()))
        names.push_back(std::filesystem::path(f.path).filename().string());
    // Sorted so that tests can compare names whatever order the folder is listed in.
    std::sort(names.begin(), names.end());
    return names;
}

std::string sample_banner(int n) {
    std::ifstream in(std::string(PELLACOURT_ASSET_DIR) + "/crosspromo/ad/banner" + std::to_string(n) + ".png",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int pixel_colour(const Texture* t) {
    if (!t || !t->valid() || t->width <= 10 || t->height <= 10) return -1;
    // Four bytes per pixel, row by row: for a width of 64 the index is (10 · 64 + 10) · 4 = 2600.
    // The size check above keeps it inside the image.
    const std::size_t i = (static_cast<std::size_t>(10) * t->width + 10) * 4;
    return (t->rgba[i] << 16) | (t->rgba[i + 1] << 8) | t->rgba[i + 2];
}

}  // namespace pc::test
