#pragma once

#include "platform/component.hpp"
#include "platform/ui/ui_event.hpp"

namespace pc {

class Button final : public Component {
public:
    bool interactable = true;
    UiEvent<> on_click;

    // Whether a press would reach the handlers now: interactable, active and enabled, and no
    // enclosing panel group switched off.
    [[nodiscard]] bool accepts_input() const;
    // Presses the button; false when it does not accept input.
    bool click();
};

}  // namespace pc
