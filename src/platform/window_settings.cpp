/*
 * Reads each setting under its own key, so that one bad stored value costs only that setting, and
 * writes them back as one batch.
 */
#include "platform/window_settings.hpp"

#include "platform/log.hpp"
#include "platform/prefs.hpp"

namespace pc {
namespace {

// Both bounds are inclusive. A missing key gives the fallback silently; a stored width of 200 is
// logged and read as 1280.
int read(Prefs& prefs, std::string_view key, int fallback, int lo, int hi) {
    if (!prefs.has_key(key)) return fallback;
    int v = prefs.get_int(key, fallback);
    if (v >= lo && v <= hi) return v;
    log_warning("window settings: stored {} = {} is outside {}..{}; {} is used", key, v, lo, hi, fallback);
    return fallback;
}

}  // namespace

WindowSettings WindowSettings::load(Prefs& prefs) {
    WindowSettings s;
    // `s` starts with the default member values, which serve as the fallbacks. The bounds 0 and 2
    // are the first and last WindowMode, so the cast yields a named mode.
    s.mode = static_cast<WindowMode>(read(prefs, kModeKey, static_cast<int>(s.mode), 0, 2));
    s.size.width = read(prefs, kWidthKey, s.size.width, 320, 16384);
    s.size.height = read(prefs, kHeightKey, s.size.height, 240, 16384);
    s.vsync = read(prefs, kVsyncKey, 1, 0, 1) == 1;
    s.max_fps = read(prefs, kMaxFpsKey, s.max_fps, 0, 1000);
    return s;
}

void WindowSettings::save(Prefs& prefs) const {
    PrefsBatch together(prefs);  // a window half stored would open at a size it never had
    prefs.set_int(kModeKey, static_cast<int>(mode));
    prefs.set_int(kWidthKey, size.width);
    prefs.set_int(kHeightKey, size.height);
    prefs.set_int(kVsyncKey, vsync ? 1 : 0);
    prefs.set_int(kMaxFpsKey, max_fps);
}

}  // namespace pc
