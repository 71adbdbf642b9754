/*
 * Collects device events into one frame's input state and answers queries from it. begin_frame
 * clears what lasts a single frame, then events add presses, releases and movement, and the
 * getters read the result. Held keys, buttons and held axes carry over until an event changes
 * them. One finger can also stand in for the mouse, and the mouse getters merge it with the real
 * mouse through pointer_touch.
 */
#include "platform/input.hpp"

#include "platform/gamepad.hpp"

#include <algorithm>
#include <cmath>

namespace pc {

namespace {

// A lifted finger stays in touches_ until the next begin_frame, so its release can be read for a
// frame.
bool lifted(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

}  // namespace

// down_ needs no test: a key pressed this frame is still in held_ or, if already let go, in up_.
// The same holds for mouse buttons. An axis stored as 0 counts as still.
bool Input::idle() const {
    auto none = [](const std::array<bool, 3>& b) { return !b[0] && !b[1] && !b[2]; };
    auto still = [](const auto& axes) {
        return std::all_of(axes.begin(), axes.end(), [](const auto& a) { return a.second == 0; });
    };
    return held_.empty() && up_.empty() && none(mouse_held_) && none(mouse_up_) && touches_.empty() &&
           still(axes_frame_) && still(axes_held_);
}

// The sources add up without a clamp, and an unknown axis reads 0. A pointer finger that moved 30
// pixels right adds 30 * 0.1 = 3 to "Mouse X".
float Input::get_axis(std::string_view axis) const {
    float v = 0;
    if (auto it = axes_frame_.find(axis); it != axes_frame_.end()) v += it->second;
    if (auto it = axes_held_.find(axis); it != axes_held_.end()) v += it->second;
    if (const Touch* p = pointer_touch()) {
        if (axis == "Mouse X")
            v += p->delta_position.x * kAxisPerPixel;
        else if (axis == "Mouse Y")
            v += p->delta_position.y * kAxisPerPixel;
    }
    return v;
}

bool Input::get_mouse_button(int b) const {
    if (!valid(b)) return false;
    const Touch* p = b == kPrimaryButton ? pointer_touch() : nullptr;
    return mouse_held_[b] || (p && !lifted(*p));
}

bool Input::get_mouse_button_down(int b) const {
    if (!valid(b)) return false;
    const Touch* p = b == kPrimaryButton ? pointer_touch() : nullptr;
    return mouse_down_[b] || (p && p->phase == TouchPhase::Began);
}

bool Input::get_mouse_button_up(int b) const {
    if (!valid(b)) return false;
    const Touch* p = b == kPrimaryButton ? pointer_touch() : nullptr;
    return mouse_up_[b] || (p && lifted(*p));
}

Vec2 Input::mouse_position() const {
    const Touch* p = pointer_touch();
    return p ? p->position : mouse_position_;
}

const Touch* Input::pointer_touch() const {
    // A claimed finger yields no pointer but keeps its place in pointer_finger_, so no other
    // finger takes over until it has gone.
    if (!touch_acts_as_mouse_ || !pointer_finger_ || touch_claimed(*pointer_finger_)) return nullptr;
    return find_touch(*pointer_finger_);
}

const Touch* Input::find_touch(int finger_id) const {
    for (const Touch& t : touches_)
        if (t.finger_id == finger_id) return &t;
    return nullptr;
}

void Input::set_touches(std::vector<Touch> touches) {
    touches_ = std::move(touches);
    note_began_touches();
    track_pointer();
}

void Input::note_began_touches() {
    if (std::any_of(touches_.begin(), touches_.end(),
                    [](const Touch& t) { return t.phase == TouchPhase::Began; }))
        last_device_ = InputDevice::Touch;
}

// The value stays until set again, so a back-end must send 0 when a stick returns to rest. A tilt
// of -0.6 marks the gamepad as the device in use; 0.2 does not.
void Input::set_axis(std::string_view axis, float value) {
    axes_held_[std::string(axis)] = value;
    if (std::abs(value) >= kDeviceAxisTravel) last_device_ = InputDevice::Gamepad;
}

void Input::touch_event(int finger_id, TouchPhase phase, Vec2 position) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.finger_id == finger_id; });
    if (phase == TouchPhase::Began || it == touches_.end()) {
        // A finger we never saw go down counts as going down now.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) return;
        // A finger that goes down again under a known id starts afresh, with no movement left over
        // from its old entry.
        if (it != touches_.end()) touches_.erase(it);
        touches_.push_back(Touch{finger_id, position, {}, TouchPhase::Began});
        last_device_ = InputDevice::Touch;
    } else {
        // Must come before position is overwritten. Moves from x 100 to 104 and then 110 in one
        // frame add 4 and 6, giving 10.
        it->delta_position = it->delta_position + (position - it->position);
        it->position = position;
        bool moved = phase == TouchPhase::Moved && it->delta_position != Vec2{};
        if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
            it->phase = phase;
        else if (moved && it->phase != TouchPhase::Began)
            it->phase = TouchPhase::Moved;
    }
    track_pointer();
}

// The pointer finger is kept until it lifts; only a finger that goes down while no pointer
// is held takes its place, so a second finger never jumps the pointer.
void Input::track_pointer() {
    // A lifted finger still in the list keeps the role, which lets get_mouse_button_up report its
    // release.
    if (pointer_finger_ && !find_touch(*pointer_finger_)) pointer_finger_.reset();
    if (pointer_finger_) return;
    for (const Touch& t : touches_) {
        if (t.phase == TouchPhase::Began) {
            pointer_finger_ = t.finger_id;
            return;
        }
    }
}

float Input::control(std::string_view name) const {
    auto it = controls_.find(name);
    return it == controls_.end() ? 0.0f : it->second;
}

void Input::set_control(std::string_view name, float value) { controls_[std::string(name)] = value; }

void Input::release_control(std::string_view name) {
    if (auto it = controls_.find(name); it != controls_.end()) controls_.erase(it);
}

// Has to run before the frame's events are fed in, as it wipes the presses, releases and movement
// gathered so far.
void Input::begin_frame() {
    down_.clear();
    up_.clear();
    mouse_down_ = {};
    mouse_up_ = {};
    axes_frame_.clear();
    std::erase_if(touches_, [](const Touch& t) { return lifted(t); });
    // Follows the removal of lifted fingers, so a claim ends with its finger and does not pass to
    // a later one with the same id.
    std::erase_if(claimed_, [this](int id) { return !find_touch(id); });
    for (auto& t : touches_) {
        t.delta_position = {};
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    }
    // No touch is Began by now, so this can only drop a pointer that has gone; a finger already
    // resting on the screen is not promoted.
    track_pointer();
}

void Input::key_event(std::string_view key, bool down) {
    std::string k(key);
    if (down) {
        // A touch key's finger has already said what the player plays with.
        if (!k.starts_with(kTouchKeyPrefix))
            last_device_ = k.starts_with(gamepad::kPrefix) ? InputDevice::Gamepad : InputDevice::Keyboard;
        // Only the first press of a held key counts as going down, so key repeat adds nothing. A
        // press and release within one frame leave the key in both down_ and up_.
        if (held_.insert(k).second) down_.insert(k);
    } else if (held_.erase(k)) {
        up_.insert(k);
    }
}

void Input::mouse_button_event(int button, bool down) {
    if (!valid(button)) return;
    if (down) last_device_ = InputDevice::Mouse;
    if (down && !mouse_held_[button]) mouse_down_[button] = true;
    if (!down && mouse_held_[button]) mouse_up_[button] = true;
    // Written last, because the lines above compare the event with the previous state to find a
    // change.
    mouse_held_[button] = down;
}

// Position is replaced while deltas add up, so several moves in a frame all count. Moving the
// mouse leaves last_device_ alone; pressing a button changes it.
void Input::mouse_move(Vec2 position, Vec2 delta) {
    mouse_position_ = position;
    axes_frame_["Mouse X"] += delta.x;
    axes_frame_["Mouse Y"] += delta.y;
}

}  // namespace pc
