/*
 * Turns the command-line words into an Options record, or into one error message. parse_options
 * walks the words from left to right, and options with a value consume the next word as they go.
 * Numbers and sizes pass through the small parsers at the top, which refuse trailing text and
 * values out of range. The first word that cannot be understood ends the walk, so a caller has to
 * look at the error before it uses the options.
 */
#include "app/options.hpp"

#include "platform/render_quality.hpp"

#include <charconv>

namespace pc {
namespace {

// The whole word must be a number: "60" passes, while "60fps" and an empty word fail. The output
// is written only on success, so a refused value leaves the default in place.
bool parse_int(const std::string& s, int& out, int lo, int hi) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Splits at the first "x": "1280x720" gives 1280 and 720, and "1280x720x2" fails because "720x2"
// is not a whole number. The width may already be written when the height is refused, so the
// result counts only if this returns true.
bool parse_size(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    return x != std::string::npos && parse_int(s.substr(0, x), w, 64, 16384) &&
           parse_int(s.substr(x + 1), h, 64, 16384);
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions r;
    Options& o = r.options;
    // A repeated option overwrites the earlier one: "--fps 30 --fps 60" ends at 60.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word as it stands, even if it looks like an option, and moves the loop's
        // index past it. On failure the error is already set, so the callers just return.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--offscreen")
            o.offscreen = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--trace")
            o.trace = true;
        else if (a == "--frame-stats")
            o.frame_stats = true;
        else if (a == "--scene-timings")
            o.scene_timings = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--demo")
            o.demo = true;
        else if (a == "--data-dir") {
            if (!value(o.data_dir)) return r;
        } else if (a == "--scene") {
            if (!value(o.scene)) return r;
        } else if (a == "--script") {
            if (!value(o.script)) return r;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
        } else if (a == "--list-objects") {
            if (!value(o.list_objects)) return r;
        } else if (a == "--ads") {
            if (!value(o.ads)) return r;
        } else if (a == "--store") {
            if (!value(o.store)) return r;
        } else if (a == "--assets") {
            if (!value(o.assets)) return r;
        } else if (a == "--check-assets") {
            o.check_assets = true;
            // The folder is optional: the next word is it unless it is another option.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.assets = args[++i];
        } else if (a == "--quality") {
            if (!value(o.quality)) return r;
            // The level is checked here but kept as text, so an empty string can still mean that
            // none was given.
            if (!RenderQuality::parse(o.quality)) {
                r.error = "--quality takes low, medium or high";
                return r;
            }
        } else if (a == "--fps") {
            if (!value(v)) return r;
            if (!parse_int(v, o.fps, 1, 1000)) {
                r.error = "--fps takes a whole number from 1 to 1000";
                return r;
            }
        } else if (a == "--max-fps") {
            if (!value(v)) return r;
            // Tells an explicit "--max-fps 0" from the default, which is 0 as well.
            o.max_fps_given = true;
            if (!parse_int(v, o.max_fps, 0, 1000)) {
                r.error = "--max-fps takes a whole number from 0 to 1000";
                return r;
            }
        } else if (a == "--size") {
            if (!value(v)) return r;
            if (!parse_size(v, o.width, o.height)) {
                r.error = "--size takes WIDTHxHEIGHT, e.g. 1280x720";
                return r;
            }
            // Marks a size as asked for even if it equals the default 1280x720.
            o.size_given = true;
        } else {
            r.error = "unknown option " + a;
            return r;
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (o.demo && !o.script.empty()) r.error = "--demo plays a script of its own: give --demo or --script";
    return r;
}

// Written by hand beside parse_options: an option added or changed there needs its line here too.
const char* usage_text() {
    return R"(Usage: pellacourt [options]

  --headless            no window and no audio device; nothing is drawn
  --offscreen           draw with the real renderer off-screen (no display needed)
  --data-dir DIR        where the profile and the banner cache live
  --scene NAME          start in scene NAME (after creating the kept-alive managers)
  --size WxH            window size (default: the stored setting, else 1280x720)
  --fullscreen          borderless full-screen window (default: the stored setting)
  --fps N               frame rate of headless runs and scripts (default 60)
  --max-fps N           cap the windowed frame rate beyond vsync (default none)
  --script FILE         run a scenario script, then exit
  --screenshot FILE     write a PNG of the last frame at exit
  --frame-stats         print frame-time percentiles at exit
  --scene-timings       log when each scene first shows and what the switch cost
  --trace               write the managers' diagnostic trace to the log
  --list-objects SCENE  print every named object of SCENE and exit
  --quality LEVEL       low, medium or high: draw distance, props, shadows, resolution
                        (default: the stored setting, else high)
  --ads SETTINGS        simulated ad networks, e.g. latency=1,fill=0.5,offline=1,enabled=0
  --store SETTINGS      simulated in-app store, e.g. latency=1,fail=1,enabled=0
  --assets DIR          read the game's content (bikes, missions, city...) from DIR
  --check-assets [DIR]  check the content folder (default: the shipped one), report, exit 0 or 1
  --demo                play the career on autopilot in a window, on a profile of its own,
                        then exit
  --version             print the version and exit
  --help                this text
)";
}

}  // namespace pc
