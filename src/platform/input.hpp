#pragma once

#include "platform/math.hpp"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The kind of device that last pressed something: what the player is playing with now.
enum class InputDevice { None, Keyboard, Mouse, Gamepad, Touch };

struct Touch {
    int finger_id = 0;
    Vec2 position;
    Vec2 delta_position;
    TouchPhase phase = TouchPhase::Began;
};

// The input state of the current frame, fed by a device back-end or a script. Keys are named
// as the game asks for them ("escape", "g", "left alt", "left ctrl", "w", "space", ...).
//
// On a phone there is no mouse: the finger that touches first while no other finger is
// down stands in for it. Its touch holds the primary button, its position is the mouse
// position and its movement feeds "Mouse X"/"Mouse Y". Back-ends therefore report fingers
// only as touches, never also as mouse events.
class Input {
public:
    static constexpr int kPrimaryButton = 0;
    static constexpr int kSecondaryButton = 1;
    static constexpr int kMiddleButton = 2;
    // "Mouse X"/"Mouse Y" per pixel of pointer movement; mouse_move takes its delta already
    // in these units. One wheel notch is 0.1 on "Mouse ScrollWheel".
    static constexpr float kAxisPerPixel = 0.1f;
    // Keys held by on-screen touch controls are named "touch <action>"; they are the fingers'
    // doing, not a keyboard's.
    static constexpr std::string_view kTouchKeyPrefix = "touch ";
    // An axis counts as the player's doing once it travels this far.
    static constexpr float kDeviceAxisTravel = 0.5f;

    [[nodiscard]] bool get_key(std::string_view key) const { return held_.count(std::string(key)) > 0; }
    [[nodiscard]] bool get_key_down(std::string_view key) const { return down_.count(std::string(key)) > 0; }
    [[nodiscard]] bool get_key_up(std::string_view key) const { return up_.count(std::string(key)) > 0; }
    // Nothing pressed, held, released or moved this frame: no key, button, finger or axis.
    [[nodiscard]] bool idle() const;
    // Every key that went down this frame, for taking a new binding.
    [[nodiscard]] const std::set<std::string, std::less<>>& keys_down() const { return down_; }

    [[nodiscard]] bool get_mouse_button(int b) const;
    [[nodiscard]] bool get_mouse_button_down(int b) const;
    [[nodiscard]] bool get_mouse_button_up(int b) const;
    [[nodiscard]] Vec2 mouse_position() const;

    // "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical", and any axis set.
    [[nodiscard]] float get_axis(std::string_view axis) const;

    [[nodiscard]] const std::vector<Touch>& touches() const { return touches_; }
    [[nodiscard]] int touch_count() const { return static_cast<int>(touches_.size()); }
    // The finger acting as the mouse, or null.
    [[nodiscard]] const Touch* pointer_touch() const;
    [[nodiscard]] bool touch_acts_as_mouse() const { return touch_acts_as_mouse_; }
    // A finger an on-screen control holds (a throttle under a thumb) is that control's: it is
    // neither the mouse nor a UI pointer until it lifts.
    void claim_touch(int finger_id) { claimed_.insert(finger_id); }
    [[nodiscard]] bool touch_claimed(int finger_id) const { return claimed_.count(finger_id) > 0; }
    [[nodiscard]] InputDevice last_device() const { return last_device_; }
    void set_touch_acts_as_mouse(bool on) { touch_acts_as_mouse_ = on; }

    // Held analogue controls (throttle, brake, steer, shift) that scripts and devices set.
    [[nodiscard]] float control(std::string_view name) const;
    void set_control(std::string_view name, float value);
    void release_control(std::string_view name);

    // Feeding side: device back-ends and scripts.
    void begin_frame();
    void key_event(std::string_view key, bool down);
    // Takes this frame's press of `key` away from whoever reads input later in the frame.
    void consume_key_down(std::string_view key) { down_.erase(std::string(key)); }
    void mouse_button_event(int button, bool down);
    void mouse_move(Vec2 position, Vec2 delta);
    void mouse_wheel(float amount) { axes_frame_["Mouse ScrollWheel"] += amount; }
    void set_axis(std::string_view axis, float value);
    // The whole touch list of this frame, set once per frame.
    void set_touches(std::vector<Touch> touches);
    // One finger event, position in pixels; movements within a frame add up.
    void touch_event(int finger_id, TouchPhase phase, Vec2 position);

private:
    static bool valid(int b) { return b >= 0 && b < 3; }
    [[nodiscard]] const Touch* find_touch(int finger_id) const;
    void track_pointer();
    void note_began_touches();

    std::set<std::string, std::less<>> held_, down_, up_;
    std::array<bool, 3> mouse_held_{}, mouse_down_{}, mouse_up_{};
    Vec2 mouse_position_;
    std::map<std::string, float, std::less<>> axes_frame_;  // cleared each frame
    std::map<std::string, float, std::less<>> axes_held_;   // kept until changed
    std::map<std::string, float, std::less<>> controls_;
    std::vector<Touch> touches_;
    bool touch_acts_as_mouse_ = true;
    std::optional<int> pointer_finger_;
    std::set<int> claimed_;
    InputDevice last_device_ = InputDevice::None;
};

}  // namespace pc
