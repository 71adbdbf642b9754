/*
 * Reads the player's stored choices and replaces values outside the accepted ones with a default.
 * Nothing is kept between calls, so a getter always reflects the store as it is. The one function
 * apart rewrites speeds inside finished text.
 */
#include "core/player_settings.hpp"

#include "platform/prefs.hpp"

#include <cmath>
#include <regex>

namespace pc {
namespace {

template <std::size_t N>
float stored_step(Prefs& prefs, std::string_view key, const std::array<float, N>& steps, float fallback) {
    const float v = prefs.get_float(key, fallback);
    // The match is exact: a stored 5.5 is accepted, while 5.6 or a NaN gives the fallback.
    for (float s : steps)
        if (s == v) return s;
    return fallback;
}

}  // namespace

float PlayerSettings::camera_distance(Prefs& prefs) {
    return stored_step(prefs, kCameraDistanceKey, kCameraDistances, kCameraDistances[1]);
}

float PlayerSettings::camera_fov(Prefs& prefs) {
    return stored_step(prefs, kCameraFovKey, kCameraFovs, kCameraFovs[1]);
}

// On unless 0 is stored; miles and tilt steering are instead off unless exactly 1 is stored.
bool PlayerSettings::rumble(Prefs& prefs) { return prefs.get_int(kRumbleKey, 1) != 0; }

bool PlayerSettings::miles(Prefs& prefs) { return prefs.get_int(kUnitsKey, 0) == 1; }

PlayerSettings::TouchControls PlayerSettings::touch_controls(Prefs& prefs) {
    const int v = prefs.get_int(kTouchControlsKey, 0);
    // The range is checked before the cast, so a stored 3 reads as Auto.
    return v == 1 || v == 2 ? static_cast<TouchControls>(v) : TouchControls::Auto;
}

float PlayerSettings::safe_area(Prefs& prefs) {
    return stored_step(prefs, kSafeAreaKey, kSafeAreas, kSafeAreas[0]);
}

bool PlayerSettings::tilt_steering(Prefs& prefs) { return prefs.get_int(kTiltSteeringKey, 0) == 1; }

float PlayerSettings::tilt_neutral(Prefs& prefs) {
    const float v = prefs.get_float(kTiltNeutralKey, 0);
    return std::isfinite(v) && std::abs(v) <= 180 ? v : 0;
}

std::string PlayerSettings::in_speed_units(std::string text, bool miles) {
    if (!miles) return text;
    static const std::regex kSpeed(R"((\d+(?:\.\d+)?) km/h)");
    std::string out;
    auto last = text.cbegin();
    // Copies the text between matches unchanged: "Keep 50 km/h for 2 km" becomes "Keep 31 mph for
    // 2 km".
    for (std::sregex_iterator it(text.begin(), text.end(), kSpeed), end; it != end; ++it) {
        out.append(last, (*it)[0].first);
        out += std::to_string(std::lround(std::stod((*it)[1].str()) / 1.609344)) + " mph";
        last = (*it)[0].second;
    }
    out.append(last, text.cend());
    return out;
}

}  // namespace pc
