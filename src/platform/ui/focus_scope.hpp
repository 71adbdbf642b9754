#pragma once

#include "platform/component.hpp"
#include "platform/ui/ui_event.hpp"

namespace pc {

// Marks a menu panel, popup or result panel. While one is up, the arrow keys, Tab, the d-pad
// and the stick move the focus among the controls inside the topmost one, and Return, Enter or
// the gamepad's A press the focused control; with none up (riding) those keys reach only the
// game. Escape first goes to the topmost scope that handles it.
class FocusScope final : public Component {
public:
    // Escape while this is the topmost scope; the key then does not reach the game. With no
    // handler the key passes on.
    UiEvent<> on_cancel;
};

}  // namespace pc
