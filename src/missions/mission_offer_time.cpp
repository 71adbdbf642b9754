/*
 * Rewrites the text every frame from the manager's selected mission, so a new selection needs no
 * notification; a missing reference or an index outside the list leaves the text unchanged.
 */
#include "missions/mission_offer_time.hpp"

#include "missions/mission_manager.hpp"
#include "platform/ui/text.hpp"

namespace pc {

void MissionOfferTime::update() {
    const MissionManager* m = manager.get();
    Text* text = TimeText.get();
    if (!m || !text) return;
    const int i = m->MissionSelected;
    if (i < 0 || i >= static_cast<int>(m->Missions.size())) return;
    const MissionManager::MissionInfo& info = m->Missions[static_cast<std::size_t>(i)];
    text->text = info.IsTimeLimited ? MissionManager::timer_text(info.MissionTime) : NoLimitText;
}

}  // namespace pc
