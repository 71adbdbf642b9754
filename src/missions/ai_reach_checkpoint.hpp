#pragma once

#include "platform/component.hpp"

#include <string_view>

namespace pc {

// On the AI car of a follow mission: the car reaching the finish line wins the mission.
class AIReachCheckpoint final : public Component {
public:
    static constexpr float kRunningDrag = 0.01f;
    static constexpr float kFinishedDrag = 5.0f;
    static constexpr std::string_view kFinishLineTag = "FinishLine";

    bool IsInMission = false;

private:
    void on_enable() override;
    void on_trigger_enter(Collider& other) override;

    void set_drag(float drag);
};

}  // namespace pc
