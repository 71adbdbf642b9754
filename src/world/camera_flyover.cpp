#include "world/camera_flyover.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/vehicles/follow_camera.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

// How far along the flight the camera looks, as a part of the whole.
constexpr float kLookAhead = 0.08f;

}  // namespace

void CameraFlyover::on_enable() {
    elapsed_ = 0;
    if (FollowCamera* f = follow.get()) f->set_enabled(false);
    for (const Ref<GameObject>& g : HideWhileFlying)
        if (g && g->active_self()) {
            g->set_active(false);
            hidden_.push_back(g);
        }
}

void CameraFlyover::on_disable() {
    if (FollowCamera* f = follow.get(); f && !f->enabled()) {
        elapsed_ = Seconds;
        f->set_enabled(true);
        f->snap();
    }
    for (const Ref<GameObject>& g : hidden_)
        if (g) g->set_active(true);
    hidden_.clear();
}

Vec3 CameraFlyover::at(float part) const {
    if (Points.empty()) return {};
    float total = 0;
    for (std::size_t i = 1; i < Points.size(); ++i) total += (Points[i] - Points[i - 1]).length();
    float left = std::clamp(part, 0.0f, 1.0f) * total;
    for (std::size_t i = 1; i < Points.size(); ++i) {
        const float seg = (Points[i] - Points[i - 1]).length();
        if (left <= seg && seg > 0) return Points[i - 1] + (Points[i] - Points[i - 1]) * (left / seg);
        left -= seg;
    }
    return Points.back();
}

void CameraFlyover::late_update() {
    GameObject* camera = Camera.get();
    if (!camera || Points.size() < 2 || Seconds <= 0 || elapsed_ >= Seconds) {
        game_object().set_active(false);
        return;
    }
    // A pause and its resume show the riding screen again; it stays hidden until the landing.
    for (const Ref<GameObject>& g : hidden_)
        if (g && g->active_self()) g->set_active(false);
    elapsed_ += engine().time().delta_time();
    const float part = std::min(1.0f, elapsed_ / Seconds);
    // Eased at both ends, so the camera lifts off and lands rather than jumping.
    const float eased = part * part * (3 - 2 * part);
    const Vec3 here = at(eased);
    Vec3 ahead = at(std::min(1.0f, eased + kLookAhead));
    ahead.y = 0;
    camera->transform().set_position(here);
    // Straight down there is no heading to keep: the camera keeps the last one.
    const Vec3 look = ahead - here;
    if (std::abs(look.x) + std::abs(look.z) > 5)
        camera->transform().set_rotation(Quat::look_rotation(look.normalized(), Vec3::up()));
    if (part >= 1) game_object().set_active(false);
}

}  // namespace pc
