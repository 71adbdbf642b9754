#pragma once

#include "platform/component.hpp"

namespace pc {

// Shakes the gamepad when the player's bike is thrown down, unless the player turned rumble
// off in the settings.
class CrashRumble final : public Component {
public:
    static constexpr float kStrength = 0.8f;
    static constexpr float kSeconds = 0.5f;

private:
    void update() override;

    bool was_down_ = false;
};

}  // namespace pc
