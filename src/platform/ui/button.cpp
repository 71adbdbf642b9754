/*
 * Decides whether a button may be pressed and runs its handlers when it may.
 */
#include "platform/ui/button.hpp"

#include "platform/engine.hpp"
#include "platform/ui/canvas_group.hpp"

namespace pc {

bool Button::accepts_input() const {
    if (!interactable || !is_active_and_enabled()) return false;
    // A suspended game answers no input; only the overlay that suspended it does.
    if (engine().suspended()) {
        const GameObject* overlay = engine().suspension_overlay();
        // Climbs towards the root; running off the top means the button lies outside the overlay.
        // With a null overlay every button is refused.
        const GameObject* o = &game_object();
        while (o && o != overlay) o = o->parent();
        if (!o) return false;
    }
    // Starts at the button's own object, so a group placed there counts too.
    for (const GameObject* o = &game_object(); o; o = o->parent())
        if (auto* g = o->get_component<CanvasGroup>(); g && g->is_active_and_enabled() && !g->interactable)
            return false;
    return true;
}

bool Button::click() {
    if (!accepts_input()) return false;
    on_click.invoke();
    return true;
}

}  // namespace pc
