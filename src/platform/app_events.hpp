#pragma once

#include "platform/ui/ui_event.hpp"

namespace pc {

// What the window tells the game about the application: keyboard focus gained or lost, and
// the application paused (minimised, hidden) or resumed. Handlers run on the main thread at
// the start of a frame, before the components' updates. A game pauses itself on focus loss
// by binding a handler here; audio can be paused on `on_pause_changed`.
class AppEvents {
public:
    UiEvent<bool> on_focus_changed;  // true: focus gained
    UiEvent<bool> on_pause_changed;  // true: paused

    [[nodiscard]] bool has_focus() const { return focus_; }
    [[nodiscard]] bool paused() const { return paused_; }
    void set_focus(bool focus) {
        if (focus == focus_) return;
        focus_ = focus;
        on_focus_changed.invoke(focus);
    }
    void set_paused(bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        on_pause_changed.invoke(paused);
    }

private:
    bool focus_ = true;
    bool paused_ = false;
};

}  // namespace pc
