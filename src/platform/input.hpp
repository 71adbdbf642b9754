#pragma once

#include "platform/math.hpp"

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int finger_id = 0;
    Vec2 position;
    Vec2 delta_position;
    TouchPhase phase = TouchPhase::Began;
};

// The input state of the current frame, fed by a device back-end or a script. Keys are named
// as the game asks for them ("escape", "g", "left alt", "left ctrl", "w", "space", ...).
class Input {
public:
    [[nodiscard]] bool get_key(std::string_view key) const { return held_.count(std::string(key)) > 0; }
    [[nodiscard]] bool get_key_down(std::string_view key) const { return down_.count(std::string(key)) > 0; }
    [[nodiscard]] bool get_key_up(std::string_view key) const { return up_.count(std::string(key)) > 0; }

    [[nodiscard]] bool get_mouse_button(int b) const { return valid(b) && mouse_held_[b]; }
    [[nodiscard]] bool get_mouse_button_down(int b) const { return valid(b) && mouse_down_[b]; }
    [[nodiscard]] bool get_mouse_button_up(int b) const { return valid(b) && mouse_up_[b]; }
    [[nodiscard]] Vec2 mouse_position() const { return mouse_position_; }

    // "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical", and any axis set.
    [[nodiscard]] float get_axis(std::string_view axis) const;

    [[nodiscard]] const std::vector<Touch>& touches() const { return touches_; }
    [[nodiscard]] int touch_count() const { return static_cast<int>(touches_.size()); }

    // Held analogue controls (throttle, brake, steer, shift) that scripts and devices set.
    [[nodiscard]] float control(std::string_view name) const;
    void set_control(std::string_view name, float value);
    void release_control(std::string_view name);

    // Feeding side: device back-ends and scripts.
    void begin_frame();
    void key_event(std::string_view key, bool down);
    void mouse_button_event(int button, bool down);
    void mouse_move(Vec2 position, Vec2 delta);
    void mouse_wheel(float amount) { axes_frame_["Mouse ScrollWheel"] += amount; }
    void set_axis(std::string_view axis, float value) { axes_held_[std::string(axis)] = value; }
    void set_touches(std::vector<Touch> touches) { touches_ = std::move(touches); }

private:
    static bool valid(int b) { return b >= 0 && b < 3; }

    std::set<std::string, std::less<>> held_, down_, up_;
    std::array<bool, 3> mouse_held_{}, mouse_down_{}, mouse_up_{};
    Vec2 mouse_position_;
    std::map<std::string, float, std::less<>> axes_frame_;  // cleared each frame
    std::map<std::string, float, std::less<>> axes_held_;   // kept until changed
    std::map<std::string, float, std::less<>> controls_;
    std::vector<Touch> touches_;
};

} // namespace pc
