/*
 * Rebuilds the level label and progress bar whenever it is enabled, using level 1 and an empty bar
 * when there is no profile.
 */
#include "menu/profile_level_badge.hpp"

#include "core/user_profile_manager.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

#include <fmt/format.h>

namespace pc {

void ProfileLevelBadge::on_enable() {
    const UserProfileManager* profile = UserProfileManager::Instance.get();
    const int level = profile ? profile->ProfileLevel() : 1;
    const float fill = profile ? profile->ProfileNextLevelFillAmount() : 0;
    // The last match wins, so Tiers must be sorted: with tiers at 1, 5 and 10, level 7 gives the
    // one at 5. Below the first tier, the name is left out.
    const Tier* reached = nullptr;
    for (const Tier& t : Tiers)
        if (t.level <= level) reached = &t;
    if (Text* text = LevelText.get())
        text->text = reached ? fmt::format("{} {} - {}", Caption, level, reached->name)
                             : fmt::format("{} {}", Caption, level);
    if (Image* bar = LevelFill.get()) bar->set_fill_amount(fill);
}

}  // namespace pc
