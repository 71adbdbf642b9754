/*
 * Restarts at zero on every enable and adds unscaled frame time until `seconds` is reached.
 */
#include "platform/ui/fade_in.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/ui/canvas_group.hpp"

#include <algorithm>

namespace pc {

void FadeIn::on_enable() {
    elapsed_ = 0;
    apply();
}

void FadeIn::update() {
    if (elapsed_ >= seconds) return;
    elapsed_ += engine().time().unscaled_delta_time();
    apply();
}

void FadeIn::apply() {
    // A `seconds` of zero or less skips the division and gives full opacity.
    if (auto* group = get_component<CanvasGroup>())
        group->set_alpha(seconds > 0 ? std::clamp(elapsed_ / seconds, 0.0f, 1.0f) : 1.0f);
}

}  // namespace pc
