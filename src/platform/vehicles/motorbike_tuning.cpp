/*
 * Reads bike tunings from JSON text: each array entry starts as a default tuning, and read()
 * overwrites a field when its key is present and its value is in range. One bad number drops that
 * entry but not its neighbours, so a bike's place in the result can differ from its index in the
 * array.
 */
#include "platform/vehicles/motorbike_tuning.hpp"

#include "platform/log.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace pc {
namespace {

// A field is taken only if it is a finite number within its sane range.
bool read(const nlohmann::json& j, const char* key, float& out, float lo, float hi, std::size_t index) {
    auto it = j.find(key);
    // A missing key counts as success and leaves the default in `out`.
    if (it == j.end()) return true;
    // The type test comes first because get<double>() throws on a value such as a string.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo ||
        it->get<double>() > hi) {
        log_warning("bike tuning {}: '{}' must be a number from {} to {}; the bike is skipped", index, key,
                    lo, hi);
        return false;
    }
    out = it->get<float>();
    return true;
}

}  // namespace

std::vector<MotorbikeTuning> parse_motorbike_tunings(std::string_view json) {
    std::vector<MotorbikeTuning> out;
    // With exceptions turned off, a syntax error comes back as a discarded value.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        log_warning("bike tunings are not a JSON array; no bikes are read");
        return out;
    }
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const auto& j = doc[i];
        if (!j.is_object()) {
            log_warning("bike tuning {} is not an object; it is skipped", i);
            continue;
        }
        MotorbikeTuning t;
        if (auto n = j.find("name"); n != j.end() && n->is_string()) t.name = n->get<std::string>();
        // The chain stops at the first failure, so a bad entry logs one warning.
        bool ok = read(j, "mass", t.mass, 20, 2000, i) &&
                  read(j, "acceleration", t.acceleration, 0.5f, 30, i) &&
                  read(j, "top_speed", t.top_speed, 1, 120, i) && read(j, "brake", t.brake, 0.5f, 60, i) &&
                  read(j, "reverse_speed", t.reverse_speed, 0, 30, i) &&
                  read(j, "handling", t.handling, 0.1f, 3, i) && read(j, "grip", t.grip, 0.1f, 3, i) &&
                  read(j, "max_lean", t.max_lean, 0, 70, i);
        if (ok) out.push_back(std::move(t));
    }
    return out;
}

}  // namespace pc
