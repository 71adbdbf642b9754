#pragma once

#include "platform/component.hpp"

namespace pc {

class CarController;

// On the AI car of a follow mission: sends the car off from its first waypoint, engine
// running and undamaged, each time the mission switches it on.
class AIVehicleCarHandler final : public Component {
public:
    static constexpr float kRunningDrag = 0.01f;

    int StartWayPoint = 0;
    Ref<CarController> carController;

private:
    void on_enable() override;
};

}  // namespace pc
