#pragma once

namespace pc {

// The drawable area in pixels, kept current by the window back-end. UI input and rendering
// lay out against it. Pointer positions are in these pixels, y up from the bottom left.
struct Screen {
    int width = 1280;
    int height = 720;
    // Pixels per window point (2 on a high-DPI display).
    float pixel_ratio = 1;
};

}  // namespace pc
