#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pc {

class Prefs;

// The player's choices that scenes read when they start, as the settings panel stores them.
// A stored value that is not one of the offered steps reads as the default.
struct PlayerSettings {
    // When the on-screen riding controls show: while the player plays by touch, always, never.
    enum class TouchControls { Auto = 0, Shown = 1, Hidden = 2 };

    static constexpr std::string_view kUnitsKey = "SpeedUnits";  // 0 km/h, 1 mph
    static constexpr std::string_view kCameraDistanceKey = "CameraDistance";
    static constexpr std::string_view kCameraFovKey = "CameraFov";
    static constexpr std::string_view kRumbleKey = "Rumble";
    static constexpr std::string_view kTouchControlsKey = "TouchControls";  // a TouchControls value
    // The margin kept clear at the screen's edges, as a share of its shorter side.
    static constexpr std::string_view kSafeAreaKey = "SafeArea";
    // Steering by tilting the device (0 or 1), and its roll in degrees that rides straight.
    static constexpr std::string_view kTiltSteeringKey = "TiltSteering";
    static constexpr std::string_view kTiltNeutralKey = "TiltNeutral";
    static constexpr std::array<float, 3> kCameraDistances = {4.5f, 5.5f, 7.0f};
    static constexpr std::array<float, 4> kCameraFovs = {55, 60, 70, 80};
    static constexpr std::array<float, 4> kSafeAreas = {0, 0.03f, 0.06f, 0.09f};

    [[nodiscard]] static float camera_distance(Prefs& prefs);
    [[nodiscard]] static float camera_fov(Prefs& prefs);
    [[nodiscard]] static bool rumble(Prefs& prefs);
    [[nodiscard]] static bool miles(Prefs& prefs);
    [[nodiscard]] static TouchControls touch_controls(Prefs& prefs);
    [[nodiscard]] static float safe_area(Prefs& prefs);
    [[nodiscard]] static bool tilt_steering(Prefs& prefs);
    [[nodiscard]] static float tilt_neutral(Prefs& prefs);
    // `text` with each "N km/h" written in miles an hour when `miles` is set.
    [[nodiscard]] static std::string in_speed_units(std::string text, bool miles);
};

}  // namespace pc
