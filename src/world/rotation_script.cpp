/*
 * Eases one turn rate, x, towards the finger's movement or towards a slow idle value, then carries
 * the object around the vehicle by that many degrees. x persists between frames, so a drag fades
 * into the idle turn instead of stopping.
 */
#include "world/rotation_script.hpp"

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/transform.hpp"
#include "platform/ui/ui_event_system.hpp"

#include <algorithm>

namespace pc {

void RotationScript::update() {
    const Input& in = engine().input();
    float dt = engine().time().delta_time();
    const auto* ui = engine().service<UiEventSystem>();
    // Two or more fingers, or a pointer on a control, count as no drag.
    if (in.touch_count() == 1 && !(ui && ui->pointer_on_control())) {
        const Touch& touch = in.touches().front();
        // A resting finger keeps the last turn rate and leaves the view alone.
        if (touch.phase != TouchPhase::Moved) {
            TurnAroundVehicle();
            return;
        }
        // With the default speed the rate aimed at is at most 5 * 2 = 10 degrees per frame. At 60
        // frames per second the blend is 0.05, so a fast swipe from rest first gives 0.5.
        float dx = std::clamp(touch.delta_position.x, -kMaxFingerStep, kMaxFingerStep);
        x = mathf::lerp(x, cameraRotateSpeed * dx, 3 * dt);
        EaseFieldOfView(true);
    } else {
        // The idle rate is 0.02 * 5 = 0.1 degrees per frame by default.
        x = mathf::lerp(x, 0.02f * cameraRotateSpeed, 3 * dt);
        EaseFieldOfView(false);
    }
    TurnAroundVehicle();
}

void RotationScript::EaseFieldOfView(bool snap) {
    Camera* cam = Camera::main(engine());
    if (!cam) return;
    // Once snapped, the value has no gap left for the blend below to close.
    if (snap) cam->field_of_view = FieldOfView;
    cam->field_of_view = mathf::lerp(cam->field_of_view, FieldOfView, engine().time().delta_time());
}

void RotationScript::TurnAroundVehicle() {
    GameObject* vehicle = vehicleRoot.get();
    if (!vehicle) {
        if (!warnedNoVehicle_) {
            warnedNoVehicle_ = true;
            log_warning("RotationScript on '{}' has no vehicleRoot; it does not turn", game_object().name());
        }
        return;
    }
    Vec3 pivot = vehicle->transform().position();
    Quat turn = Quat::angle_axis(x, Vec3::up());
    Transform& t = transform();
    // Offset and orientation get the same turn, so the object keeps its distance and its view of
    // the vehicle. The axis is the world's up, so its height stays too.
    t.set_position(pivot + turn * (t.position() - pivot));
    t.set_rotation(turn * t.rotation());
}

}  // namespace pc
