#pragma once

namespace pc {

// Shakes the player's gamepads, where they can; a service of the input back-end.
class Rumble {
public:
    virtual ~Rumble() = default;
    // `strength` 0..1 for `seconds`; a new call replaces one still running.
    virtual void rumble(float strength, float seconds) = 0;
};

}  // namespace pc
