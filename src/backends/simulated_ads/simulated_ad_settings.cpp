/*
 * Turns a comma-separated settings string into a SimulatedAdSettings. for_each_setting() cuts the
 * text into trimmed key and value views, and parse() matches each key and converts its value. A
 * value that fails conversion or its range check is logged and leaves the field as it was, and
 * parsing goes on with the next item.
 */
#include "backends/simulated_ads/simulated_ad_settings.hpp"

#include "platform/log.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace pc {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<double> to_number(std::string_view v) {
    // from_chars for double is not in every library build; strtod on a bounded copy is.
    std::string copy(v);
    char* end = nullptr;
    double d = std::strtod(copy.c_str(), &end);
    // strtod accepts more than is wanted: the end check rejects "1.5s", and isfinite rejects "inf"
    // and "nan". Empty text needs its own check, because there the parse stops at the end of the
    // string as well.
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Matches exact lower-case words; "True" or an empty value gives nullopt.
std::optional<bool> to_bool(std::string_view v) {
    if (v == "1" || v == "true" || v == "on" || v == "yes") return true;
    if (v == "0" || v == "false" || v == "off" || v == "no") return false;
    return std::nullopt;
}

}  // namespace

// The views passed to `each` point into `text`, so a callback that keeps them must copy. Empty
// items, as in "a,,b", are skipped.
void for_each_setting(std::string_view text,
                      const std::function<void(std::string_view key, std::string_view value)>& each) {
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view item = trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (item.empty()) continue;
        std::size_t eq = item.find('=');
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c".
        each(trim(item.substr(0, eq)),
             eq == std::string_view::npos ? std::string_view{} : trim(item.substr(eq + 1)));
    }
}

// Items apply from left to right, so the last valid value of a repeated key wins:
// "fill=0.5,fill=2" ends at 0.5, since 2 is out of range.
SimulatedAdSettings SimulatedAdSettings::parse(std::string_view text) {
    SimulatedAdSettings s;
    for_each_setting(text, [&s](std::string_view key, std::string_view value) {
        auto flag = [&](bool& out) {
            if (auto b = to_bool(value))
                out = *b;
            else
                log_warning("Simulated ads: '{}' wants 0 or 1, not '{}'; kept {}", key, value, out);
        };
        auto number = [&](double& out, double lo, double hi) {
            auto d = to_number(value);
            if (d && *d >= lo && *d <= hi)
                out = *d;
            else
                log_warning("Simulated ads: '{}' wants a number from {} to {}, not '{}'; kept {}", key, lo,
                            hi, value, out);
        };

        if (key == "enabled")
            flag(s.enabled);
        else if (key == "offline")
            flag(s.offline);
        else if (key == "fail-init")
            flag(s.fail_initialization);
        else if (key == "duplicates")
            flag(s.duplicate_reports);
        else if (key == "latency")
            number(s.latency_seconds, 0, 60);
        else if (key == "fill")
            number(s.fill_rate, 0, 1);
        else if (key == "show-fail")
            number(s.show_failure_rate, 0, 1);
        else if (key == "ad-seconds")
            number(s.ad_seconds, 0, 120);
        else if (key == "seed") {
            std::uint32_t seed = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            // The whole value must be consumed, so "12x" is refused, as are "-1" and numbers
            // beyond 32 bits.
            if (ec == std::errc() && end == value.data() + value.size())
                s.seed = seed;
            else
                log_warning("Simulated ads: 'seed' wants a whole number, not '{}'; kept {}", value, s.seed);
        } else {
            log_warning("Simulated ads: unknown setting '{}' ignored", key);
        }
    });
    return s;
}

}  // namespace pc
