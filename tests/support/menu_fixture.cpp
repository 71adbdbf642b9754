/*
 * Sets up the profile, then the sound manager, and steps one frame before a test begins.
 */
#include "support/menu_fixture.hpp"

#include "content/game_audio.hpp"

namespace pc::test {

MenuWorld::MenuWorld() {
    GameObject& profile = w.spawn_inactive("UserProfileManager");
    profile.add_component<UserProfileManager>();
    profile.set_active(true);
    create_sound_manager(w.engine);
    w.step();
}

}  // namespace pc::test
