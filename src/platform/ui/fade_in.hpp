#pragma once

#include "platform/component.hpp"

namespace pc {

// Each time its object is shown, brings the panel group on it from clear to opaque over
// `seconds` of real time, so that a panel shown while the game is paused fades in too.
class FadeIn final : public Component {
public:
    float seconds = 0.2f;

private:
    void on_enable() override;
    void update() override;
    void apply();

    float elapsed_ = 0;
};

}  // namespace pc
