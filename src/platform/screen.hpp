#pragma once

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

    // A phone's baseline density stands in for an unknown one.
    static constexpr float kDefaultDpi = 160;
    [[nodiscard]] float density() const { return dpi > 0 ? dpi : kDefaultDpi; }
    // Pixels across `mm` millimetres of the screen.
    [[nodiscard]] float pixels_for_mm(float mm) const { return mm * density() / 25.4f; }
};

}  // namespace pc
