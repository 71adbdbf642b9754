#pragma once

#include "platform/component.hpp"
#include "platform/game_object.hpp"
#include "platform/math.hpp"

namespace pc {

// Turns its object around a vehicle with a one-finger horizontal drag, keeps a slow turn
// going while nobody drags, and eases the main camera's field of view to a set value.
class RotationScript final : public Component {
public:
    static constexpr float kMaxFingerStep = 2;  // pixels of finger movement per frame that count

    float cameraRotateSpeed = 5;
    bool vertical = false;
    bool horizontal = false;
    Vec2 startPos{0, 0};
    Vec2 touchDeltaPosition{0, 0};
    float x = 0;  // degrees turned this frame
    float y = 0;
    Ref<GameObject> vehicleRoot;
    float FieldOfView = 35;

private:
    void update() override;

    void EaseFieldOfView(bool snap);
    void TurnAroundVehicle();

    bool warnedNoVehicle_ = false;
};

}  // namespace pc
