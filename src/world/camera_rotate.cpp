/*
 * Keeps a yaw and a pitch (xDeg, yDeg) and a wanted distance, and moves the camera a part of the
 * way towards them each frame. Init takes the starting values from the camera. late_update then
 * runs exactly one of ZoomDrag, OrbitDrag and Idle, applies the wheel, and places the camera last,
 * because the position is derived from the rotation and distance settled just before.
 */
#include "world/camera_rotate.hpp"

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/transform.hpp"
#include "platform/ui/ui_event_system.hpp"

#include <cmath>

namespace pc {

namespace {

// Unsigned angle in degrees between two directions; 0 when either has no length.
float unsigned_angle(Vec3 a, Vec3 b) {
    float denom = std::sqrt(a.sqr_length() * b.sqr_length());
    if (denom < 1e-15f) return 0;
    // Rounding can push the quotient slightly past 1, where acos would return NaN.
    return std::acos(std::clamp(dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

// No std::clamp: scene values may put the limits the wrong way round.
float clamp_between(float v, float min, float max) {
    // The lower limit is tested first: with min 10 and max 5, a value of 7 gives 10 and a value of
    // 12 gives 5.
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

}  // namespace

// With limits of -80 and 80, 370 becomes 10 and stays there, while 800 becomes 440 and ends at 80.
float CameraRotate::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return clamp_between(angle, min, max);
}

void CameraRotate::on_enable() { Init(); }

void CameraRotate::start() { Init(); }

// Runs on enabling and again at start, so it must bear repetition: a target is created only while
// there is none, and the distance goes back to averageDistance each time.
void CameraRotate::Init() {
    Transform& cam = transform();
    if (!targetObject) {
        GameObject& go = engine().create("Cam Target");
        // Placed averageDistance straight ahead, so that with no targetOffset the orbit begins
        // where the camera already stands.
        go.transform().set_position(cam.position() + cam.forward() * averageDistance);
        targetObject = &go;
    }
    currentDistance = averageDistance;
    desiredDistance = averageDistance;

    position = cam.position();
    rotation = cam.rotation();
    currentRotation = cam.rotation();
    desiredRotation = cam.rotation();

    xDeg = unsigned_angle(Vec3::right(), cam.right());
    yDeg = unsigned_angle(Vec3::up(), cam.up());

    // Only the field is set here; the transform moves in late_update.
    position =
        targetObject->transform().position() - (rotation * Vec3::forward() * currentDistance + targetOffset);
}

void CameraRotate::late_update() {
    const Input& in = engine().input();
    const auto* ui = engine().service<UiEventSystem>();
    const bool on_control = ui && ui->pointer_on_control();
    // A pointer on a control counts as idle, so using the interface does not turn the camera.
    if (on_control)
        Idle();
    else if (in.get_mouse_button(Input::kMiddleButton) && in.get_key("left alt") && in.get_key("left ctrl"))
        ZoomDrag();
    else if (in.get_mouse_button(Input::kPrimaryButton))
        OrbitDrag();
    else
        Idle();

    // The step grows with the distance. With the default speed, a wheel value of 0.1 at distance 5
    // takes off 0.1 * 0.02 * 40 * 5 = 0.4.
    desiredDistance -=
        in.get_axis("Mouse ScrollWheel") * kStep * static_cast<float>(zoomSpeed) * std::abs(desiredDistance);
    desiredDistance = clamp_between(desiredDistance, minDistance, maxDistance);
    // With the default dampening this closes a tenth of the remaining gap per frame.
    currentDistance = mathf::lerp(currentDistance, desiredDistance, kStep * zoomDampening);

    // A destroyed target leaves the camera where it is rather than orbiting nothing.
    if (!targetObject) return;
    position =
        targetObject->transform().position() - (rotation * Vec3::forward() * currentDistance + targetOffset);
    transform().set_position(position);
}

void CameraRotate::ZoomDrag() {
    // An eighth of the wheel's rate. The limits are applied afterwards in late_update, so this has
    // to run before that clamp.
    desiredDistance -= engine().input().get_axis("Mouse Y") * kStep * static_cast<float>(zoomSpeed) * 0.125f *
                       std::abs(desiredDistance);
}

void CameraRotate::OrbitDrag() {
    const Input& in = engine().input();
    // At the default speeds one axis unit is 200 * 0.02 = 4 degrees.
    xDeg += in.get_axis("Mouse X") * xSpeed * kStep;
    yDeg -= in.get_axis("Mouse Y") * ySpeed * kStep;
    SettleRotation(kStep * zoomDampening);
    idleTimer = 0;
    idleSmooth = 0;
}

void CameraRotate::Idle() {
    idleTimer += kStep;
    // The timer gains 0.02 per frame, so the default of 1 is passed after about 50 frames.
    if (idleTimer > rotateOnOff && rotateOnOff > 0) {
        // Starts at 0.0001 and grows a little faster each frame up to 1, where the default xSpeed
        // turns the view 0.2 degrees per frame.
        idleSmooth = mathf::clamp01(idleSmooth + (idleSmooth + kStep) * 0.005f);
        xDeg += xSpeed * 0.001f * idleSmooth;
    }
    // Also runs before the automatic turn begins, which lets a released drag glide to its end.
    SettleRotation(kIdleStep * zoomDampening);
}

void CameraRotate::SettleRotation(float blend) {
    // The clamped pitch is stored back, so dragging beyond a limit builds up nothing that must be
    // dragged back first.
    yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    desiredRotation = Quat::euler(yDeg, xDeg, 0);
    currentRotation = transform().rotation();
    // Blends along the shorter arc: the yaw grows without bound, and a blend towards the
    // opposite sign of the same rotation would spin the camera a full turn backwards.
    rotation = lerp(currentRotation, desiredRotation, blend);
    transform().set_rotation(rotation);
}

}  // namespace pc
