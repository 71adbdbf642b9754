#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace pc {

// How the simulated ad networks behave. The defaults fill every request after about a
// second, so every ad flow of the game can be seen working.
struct SimulatedAdSettings {
    bool enabled = true;               // off: no ad network is installed at all
    bool offline = false;              // the device reports no internet and loads fail
    double latency_seconds = 1.0;      // how long every answer takes
    double fill_rate = 1.0;            // share of loads that bring an ad, 0..1
    bool fail_initialization = false;  // the second network reports a failed start, the first never completes
    double show_failure_rate = 0.0;    // share of shows that fail instead of showing, 0..1
    bool duplicate_reports = false;    // completions and rewards are reported twice
    double ad_seconds = 5.0;           // length of a shown ad's countdown
    std::uint32_t seed = 0;            // 0: a different run each time

    // Reads "key=value" pairs separated by commas, e.g. "latency=0.2,fill=0.5,offline=1".
    // Keys: enabled, offline, latency, fill, fail-init, show-fail, duplicates, ad-seconds,
    // seed. An unknown key or a bad value is logged and leaves its default.
    [[nodiscard]] static SimulatedAdSettings parse(std::string_view text);
};

// Calls `each` with the trimmed key and value of every item of a comma-separated
// "key=value" list; an item without '=' has an empty value.
void for_each_setting(std::string_view text,
                      const std::function<void(std::string_view key, std::string_view value)>& each);

}  // namespace pc
