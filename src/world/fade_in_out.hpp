#pragma once

#include "platform/component.hpp"

namespace pc {

// Each time its object is shown, fades the panel group on it from clear to opaque over
// `FadeInSeconds`, holds, and back to clear over `FadeOutSeconds` so that it is clear at
// `LengthSeconds` of game time, when whatever hides the object does so.
class FadeInOut final : public Component {
public:
    float FadeInSeconds = 0.3f;
    float FadeOutSeconds = 0.3f;
    float LengthSeconds = 1;

private:
    void on_enable() override;
    void update() override;
    void apply();

    float elapsed_ = 0;
};

}  // namespace pc
