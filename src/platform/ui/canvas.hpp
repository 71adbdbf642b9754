#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace pc {

// Root of a UI tree, laid out at the reference resolution and scaled to the window.
class Canvas final : public Component {
public:
    Vec2 reference_resolution{1920, 1080};
    int sort_order = 0;
    // A strip along the bottom or top edge, in this canvas's units, that this canvas claims
    // while it is active (a banner); the other canvases lay out in the rest of the screen.
    float reserve_bottom = 0;
    float reserve_top = 0;
};

}  // namespace pc
