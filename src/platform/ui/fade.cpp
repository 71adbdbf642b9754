#include "platform/ui/fade.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/ui/canvas_group.hpp"

#include <algorithm>

namespace pc {

void Fade::on_enable() {
    elapsed_ = 0;
    apply();
}

void Fade::update() {
    // Past its last change, a fade has nothing more to do until it is shown again.
    if (elapsed_ >= std::max(seconds, length)) return;
    const Clock& time = engine().time();
    elapsed_ += game_time ? time.delta_time() : time.unscaled_delta_time();
    apply();
}

void Fade::apply() {
    auto* group = get_component<CanvasGroup>();
    if (!group) return;
    const float in = seconds > 0 ? elapsed_ / seconds : 1;
    const float out = length > 0 && out_seconds > 0 ? (length - elapsed_) / out_seconds : 1;
    group->set_alpha(std::clamp(std::min(in, out), 0.0f, 1.0f));
}

}  // namespace pc
