#pragma once

#include "platform/texture.hpp"
#include "platform/ui/graphic.hpp"

#include <cmath>

namespace pc {

// Shows a texture, tinted by `color`: the whole of it by default, or a window onto it that can be
// turned and cut to a round frame (a map that scrolls and turns under a fixed marker).
class RawImage final : public Graphic {
public:
    TexturePtr texture;
    // The middle of the window and its width and height, in 0..1 of the texture (u right, v down
    // from the top row, as the texture's rows run). A window reaching past the texture repeats
    // its edge pixels.
    Vec2 uv_centre{0.5f, 0.5f};
    Vec2 uv_extent{1, 1};
    // Degrees the picture is turned anticlockwise on the screen, about the window's middle.
    float uv_rotation = 0;
    // Drawn as the ellipse inscribed in the element's rectangle, the picture cut to it.
    bool round = false;

    // The texture point shown at `at`, the element's rectangle as -0.5..0.5 each way (x right,
    // y up on the screen).
    [[nodiscard]] Vec2 uv_at(Vec2 at) const {
        const float r = -uv_rotation * kDeg2Rad;
        const float c = std::cos(r), s = std::sin(r);
        const Vec2 turned{at.x * c - at.y * s, at.x * s + at.y * c};
        return {uv_centre.x + turned.x * uv_extent.x, uv_centre.y - turned.y * uv_extent.y};
    }
};

}  // namespace pc
