#pragma once

#include <cmath>

namespace pc {

// The drawable area in pixels, kept current by the window back-end. UI input and rendering
// lay out against it. Pointer positions are in these pixels, y up from the bottom left.
struct Screen {
    int width = 1280;
    int height = 720;
    // Pixels per window point (2 on a high-DPI display).
    float pixel_ratio = 1;
    // Pixels per inch as the display reports it; 0 when it does not say (headless, off-screen).
    float dpi = 0;
    // A margin kept clear at every edge, as a share of the shorter side: a phone's notch and
    // rounded corners. The UI lays out inside it; the world still fills the whole screen.
    float safe_inset = 0;

    // A phone's baseline density stands in for an unknown one.
    static constexpr float kDefaultDpi = 160;
    [[nodiscard]] float density() const { return dpi > 0 ? dpi : kDefaultDpi; }
    // Pixels across `mm` millimetres of the screen.
    [[nodiscard]] float pixels_for_mm(float mm) const { return mm * density() / 25.4f; }
    // The safe margin in pixels on a `width` x `height` screen.
    [[nodiscard]] float safe_inset_pixels(int w, int h) const {
        const float side = static_cast<float>(w < h ? w : h);
        const float share = safe_inset < 0 ? 0 : safe_inset > kMaxSafeInset ? kMaxSafeInset : safe_inset;
        return std::round(side * share);
    }
    // More would leave too little screen for the UI.
    static constexpr float kMaxSafeInset = 0.2f;
};

}  // namespace pc
