#pragma once

#include "platform/component.hpp"

namespace pc {

class MotorbikeController;

// A speed gate: passing it faster than the required speed wins; slower shows a popup and
// leaves the gate live for another try.
class SpeedTrapHandler final : public Component {
public:
    int RequiredSpeed = 0;
    Ref<GameObject> TooSlowPopup;
    Ref<MotorbikeController> bikeControl;
    bool IsCheckpointCollected = false;

private:
    void on_enable() override;
    void on_trigger_enter(Collider& other) override;
};

}  // namespace pc
