/*
 * Sets the group's alpha each frame to the lower of a rising and a falling ramp, both worked out
 * from the time since the object was shown.
 */
#include "world/fade_in_out.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/ui/canvas_group.hpp"

#include <algorithm>

namespace pc {

void FadeInOut::on_enable() {
    elapsed_ = 0;
    // Applied at once, so the object does not keep its last alpha until the next update.
    apply();
}

void FadeInOut::update() {
    elapsed_ += engine().time().delta_time();
    apply();
}

void FadeInOut::apply() {
    auto* group = get_component<CanvasGroup>();
    if (!group) return;
    // A duration of 0 or less gives 1, which switches that ramp off and avoids the division. With
    // the defaults, 0.15 s gives in = 0.5 and 0.85 s gives out = 0.5; in between, both exceed 1
    // and the clamp holds the group opaque.
    const float in = FadeInSeconds > 0 ? elapsed_ / FadeInSeconds : 1;
    const float out = FadeOutSeconds > 0 ? (LengthSeconds - elapsed_) / FadeOutSeconds : 1;
    group->set_alpha(std::clamp(std::min(in, out), 0.0f, 1.0f));
}

}  // namespace pc
