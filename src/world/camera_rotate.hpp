#pragma once

#include "platform/component.hpp"
#include "platform/game_object.hpp"
#include "platform/math.hpp"

namespace pc {

// An orbit camera around a target point. Dragging turns it, the wheel or a key-and-button
// drag zooms it, and after a short idle time it starts turning by itself, easing in. Every
// step is a fixed amount per frame, whatever the frame rate.
class CameraRotate final : public Component {
public:
    static constexpr float kStep = 0.02f;      // per-frame step of drags, zoom and idle time
    static constexpr float kIdleStep = 0.04f;  // the idle turn settles twice as fast

    Ref<GameObject> targetObject;  // its transform is the point orbited
    Vec3 targetOffset{0, 0, 0};
    float averageDistance = 5;
    float maxDistance = 20;
    float minDistance = 0.6f;
    float xSpeed = 200;
    float ySpeed = 200;
    int yMinLimit = -80;
    int yMaxLimit = 80;
    int zoomSpeed = 40;
    float panSpeed = 0.3f;
    float zoomDampening = 5;
    float rotateOnOff = 1;  // idle seconds before the automatic turn; 0 or less: never

    float xDeg = 0;
    float yDeg = 0;
    float currentDistance = 0;
    float desiredDistance = 0;
    Quat currentRotation;
    Quat desiredRotation;
    Quat rotation;
    Vec3 position;
    float idleTimer = 0;
    float idleSmooth = 0;

    // Brings an angle back by one turn when it is past a full turn, then clamps it.
    [[nodiscard]] static float ClampAngle(float angle, float min, float max);

private:
    void on_enable() override;
    void start() override;
    void late_update() override;

    void Init();
    void ZoomDrag();
    void OrbitDrag();
    void Idle();
    void SettleRotation(float blend);
};

}  // namespace pc
