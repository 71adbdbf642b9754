#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace pc {

// Something drawn on a canvas.
class Graphic : public Component {
public:
    Color color = Color::white();
    // Catches the pointer (blocking what lies under it): on for images, which make controls
    // and the backgrounds of popups, off for labels and to be switched off on decorations.
    bool raycast_target = true;
};

}  // namespace pc
