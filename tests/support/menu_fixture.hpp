#pragma once

#include "core/user_profile_manager.hpp"
#include "support/audio_world.hpp"

namespace pc::test {

// An audio test world with the two managers every menu screen reaches: the profile and the
// sound manager (with the game's own sounds and mixers).
struct MenuWorld : AudioWorld {
    MenuWorld();

    [[nodiscard]] int cash() { return w.prefs().get_int("Cash", 0); }
    void set_cash(int c) { w.prefs().set_int("Cash", c); }
    // One-shots of a clip since the last clear, music excluded.
    [[nodiscard]] int sounds(std::string_view clip) const { return audio.count(clip); }
};

}  // namespace pc::test
