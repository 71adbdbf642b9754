#pragma once

#include "platform/ui/image.hpp"

namespace pc {

// The face of the simulated services' cards and their controls: rounded, running from `top`
// to `bottom`, with a thin outline and a soft shadow, as the game's own cards are drawn.
inline void card_face(Image& img, Color top, Color bottom, float radius) {
    img.color = top;
    img.shape.bottom_color = bottom;
    img.shape.corner_radius = radius;
    img.shape.outline = 2;
    img.shape.outline_color = {1, 1, 1, 0.14f};
    img.shape.shadow = 24;
    img.shape.shadow_offset = {0, -8};
}

}  // namespace pc
