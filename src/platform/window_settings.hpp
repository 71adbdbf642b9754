#pragma once

#include <string_view>
#include <vector>

namespace pc {

class Prefs;

enum class WindowMode { Windowed = 0, Borderless = 1, Fullscreen = 2 };

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// How the player wants the window: kept in the profile, applied at start and on each change.
struct WindowSettings {
    static constexpr std::string_view kModeKey = "WindowMode";
    static constexpr std::string_view kWidthKey = "WindowWidth";
    static constexpr std::string_view kHeightKey = "WindowHeight";
    static constexpr std::string_view kVsyncKey = "VSync";
    static constexpr std::string_view kMaxFpsKey = "MaxFps";

    WindowMode mode = WindowMode::Windowed;
    WindowSize size{1280, 720};
    bool vsync = true;
    int max_fps = 0;  // 0: no cap beyond vsync

    // Stored values out of range read as the defaults, with a warning.
    [[nodiscard]] static WindowSettings load(Prefs& prefs);
    void save(Prefs& prefs) const;

    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// The window as settings change it; a service of the window back-end.
class WindowControl {
public:
    virtual ~WindowControl() = default;
    // False, with the reason logged, when the display refuses a part of it.
    virtual bool apply(const WindowSettings& settings) = 0;
    // The sizes the display offers for full screen, largest first.
    [[nodiscard]] virtual std::vector<WindowSize> display_sizes() const = 0;
};

}  // namespace pc
