#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace pc {

// Something drawn on a canvas.
class Graphic : public Component {
public:
    Color color = Color::white();
    // Takes part in hit-testing of pointer input.
    bool raycast_target = true;
};

} // namespace pc
