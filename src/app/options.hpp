#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pc {

struct Options {
    bool headless = false;
    bool offscreen = false;
    bool fullscreen = false;
    bool trace = false;
    bool help = false;
    bool version = false;
    bool frame_stats = false;
    bool scene_timings = false;
    int width = 1280;
    int height = 720;
    int fps = 60;
    // Given on the command line: over the stored window settings for this run.
    bool size_given = false;
    bool max_fps_given = false;
    int max_fps = 0;       // windowed frame cap beyond vsync; 0: none
    std::string data_dir;  // empty: the platform's default
    std::string scene;     // empty: start at the consent scene
    std::string script;
    std::string screenshot;
    std::string list_objects;
    std::string quality;        // empty: the stored preference; else low, medium or high
    std::string ads;            // settings of the simulated ad networks, e.g. "latency=0.5,fill=0.8"
    std::string store;          // settings of the simulated store, e.g. "fail=1" or "enabled=0"
    std::string assets;         // the content folder; empty: the one shipped with the game
    bool check_assets = false;  // check the content folder, report and exit
    bool demo = false;          // play the career on autopilot (attract mode)
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line was understood
};

[[nodiscard]] ParsedOptions parse_options(const std::vector<std::string>& args);
[[nodiscard]] const char* usage_text();

}  // namespace pc
