#pragma once

#include "platform/component.hpp"
#include "platform/ref.hpp"

#include <string>

namespace pc {

class MissionManager;
class Text;

// The time limit of the mission on offer, in the offer panel beside its reward: shown while
// the panel is up, as the countdown will read at the start ("02:30"), or `NoLimitText` for a
// mission without one.
class MissionOfferTime final : public Component {
public:
    Ref<MissionManager> manager;
    Ref<Text> TimeText;
    std::string NoLimitText = "--:--";

private:
    void update() override;
};

}  // namespace pc
