#include "content/scenes.hpp"

#include "content/ad_managers.hpp"
#include "content/content_data.hpp"
#include "content/game_audio.hpp"
#include "core/user_profile_manager.hpp"
#include "platform/engine.hpp"

namespace pc {

void create_core_services(Engine& engine) {
    // Built inactive so that awake sees the authored fields, as in a loaded scene.
    GameObject& profile = engine.create("UserProfileManager");
    profile.set_active(false);
    profile.add_component<UserProfileManager>().UpgradeLevelAfterMissionsComplete =
        game_content().wins_per_level;
    profile.set_active(true);
    create_sound_manager(engine);
    create_ad_managers(engine);
}

}  // namespace pc
