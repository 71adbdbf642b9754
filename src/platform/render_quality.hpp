#pragma once

#include <optional>
#include <string_view>

namespace pc {

// How much the renderer draws, as a service: the player's quality setting, and what the
// dynamic resolution has made of its resolution scale. Scene builders read `prop_density`.
struct RenderQuality {
    enum class Level { Low, Medium, High };

    // The stored preference, 0 low, 1 medium, 2 high.
    static constexpr std::string_view kPrefKey = "Quality";
    static constexpr Level kDefault = Level::High;

    Level level = kDefault;
    float draw_distance = 1;         // of each camera's far clip; fog ends there
    float prop_density = 1;          // share of optional props a scene places
    bool shadows = true;             // blob shadows under vehicles
    float resolution_scale = 1;      // the 3D view's size, of the screen's, at most
    bool dynamic_resolution = true;  // lower the 3D view's size when frames run over budget

    [[nodiscard]] static RenderQuality preset(Level level);
    // "low", "medium", "high"; nothing for anything else.
    [[nodiscard]] static std::optional<Level> parse(std::string_view name);
    // A stored preference's level; out-of-range values give the default.
    [[nodiscard]] static Level from_pref(int value);

    // Whether optional prop number `index` of a scene is placed: the density's share of them,
    // evenly spread, the same ones each time.
    [[nodiscard]] bool keeps_prop(int index) const;
};

// The 3D view's render scale from frame to frame: lowered in steps when the renderer's frames
// run over their budget and while that makes them faster, raised again when they are well
// under it, never below `kMinScale` nor above the quality's own scale. The UI is always drawn at the screen's
// full size.
class DynamicResolution {
public:
    static constexpr float kMinScale = 0.6f;

    explicit DynamicResolution(double budget_seconds = 0.8 / 60) : budget_(budget_seconds) {}

    // After each frame: what the renderer's work took; returns the scale for the next frame.
    float frame(double seconds, float max_scale);
    [[nodiscard]] float scale() const { return scale_; }

private:
    // Decided over a window of frames, so one slow frame moves nothing.
    static constexpr int kWindow = 20;
    static constexpr float kDown = 0.1f, kUp = 0.05f;
    static constexpr int kHoldWindows = 30;  // after a step down that did not pay

    double budget_;
    float scale_ = 1;
    int frames_ = 0;
    double sum_ = 0;
    double stepped_down_from_ = 0;  // the mean frame before the last step down, until judged
    int held_ = 0;                  // windows before another step down may be tried
};

}  // namespace pc
