/*
 * On each enable, switches on the zones whose level the profile has reached and switches off the
 * rest, assuming level 1 without a profile.
 */
#include "missions/career_zones.hpp"

#include "core/user_profile_manager.hpp"
#include "platform/game_object.hpp"

namespace pc {

void CareerZones::on_enable() {
    const UserProfileManager* profile = UserProfileManager::Instance.get();
    const int level = profile ? profile->ProfileLevel() : 1;
    for (const Zone& z : Zones)
        if (GameObject* g = z.object.get()) g->set_active(level >= z.level);
}

}  // namespace pc
