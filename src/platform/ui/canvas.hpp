#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace pc {

// Root of a UI tree, laid out at the reference resolution and scaled to the window.
class Canvas final : public Component {
public:
    Vec2 reference_resolution{1920, 1080};
    int sort_order = 0;
};

} // namespace pc
