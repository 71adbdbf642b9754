#include "platform/input.hpp"

namespace pc {

float Input::get_axis(std::string_view axis) const {
    float v = 0;
    if (auto it = axes_frame_.find(axis); it != axes_frame_.end()) v += it->second;
    if (auto it = axes_held_.find(axis); it != axes_held_.end()) v += it->second;
    return v;
}

float Input::control(std::string_view name) const {
    auto it = controls_.find(name);
    return it == controls_.end() ? 0.0f : it->second;
}

void Input::set_control(std::string_view name, float value) { controls_[std::string(name)] = value; }

void Input::release_control(std::string_view name) {
    if (auto it = controls_.find(name); it != controls_.end()) controls_.erase(it);
}

void Input::begin_frame() {
    down_.clear();
    up_.clear();
    mouse_down_ = {};
    mouse_up_ = {};
    axes_frame_.clear();
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.delta_position = {};
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    }
}

void Input::key_event(std::string_view key, bool down) {
    std::string k(key);
    if (down) {
        if (held_.insert(k).second) down_.insert(k);
    } else if (held_.erase(k)) {
        up_.insert(k);
    }
}

void Input::mouse_button_event(int button, bool down) {
    if (!valid(button)) return;
    if (down && !mouse_held_[button]) mouse_down_[button] = true;
    if (!down && mouse_held_[button]) mouse_up_[button] = true;
    mouse_held_[button] = down;
}

void Input::mouse_move(Vec2 position, Vec2 delta) {
    mouse_position_ = position;
    axes_frame_["Mouse X"] += delta.x;
    axes_frame_["Mouse Y"] += delta.y;
}

} // namespace pc
