#pragma once

#include "platform/component.hpp"

namespace pc {

// Each time its object is shown, brings the panel group on it from clear to opaque over
// `seconds`. Given a `length`, it goes back to clear over `out_seconds` so that it is clear at
// `length`, when whatever hides the object does so. It keeps real time, so that a panel shown
// while the game is paused fades in too, unless `game_time`: a fade that something on the
// game's clock ends must keep that clock.
class Fade final : public Component {
public:
    float seconds = 0.2f;
    float out_seconds = 0;
    float length = 0;  // 0: it stays opaque
    bool game_time = false;

private:
    void on_enable() override;
    void update() override;
    void apply();

    float elapsed_ = 0;
};

}  // namespace pc
