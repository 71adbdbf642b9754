#pragma once

#include "platform/system.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Input;
class Prefs;

// One way to drive an action: a key (keyboard keys and gamepad buttons are both keys) or
// one direction of an axis ("gamepad left x" towards -1 steers left).
struct InputSource {
    std::string name;
    int axis_sign = 0;  // 0: a key; +1 or -1: the axis towards that end

    // "w", "gamepad a", "axis:gamepad left x-": the form the profile stores.
    [[nodiscard]] std::string text() const;
    [[nodiscard]] static std::optional<InputSource> parse(std::string_view text);
    // Gamepad buttons and axes, as opposed to the keyboard.
    [[nodiscard]] bool on_gamepad() const;
    // 0..1: a key held is 1; an axis gives its dead-zoned travel towards its end.
    [[nodiscard]] float read(const Input& in) const;

    friend bool operator==(const InputSource&, const InputSource&) = default;
};

// Turns keyboard and gamepad input into the held driving controls "throttle", "brake",
// "steer" (-1..1) and "shift". Each riding action is bound to a list of input sources the
// player can change; the lists live in the profile, so a remapping survives a restart.
// The riding actions also answer their on-screen touch keys (touch_key), which no remapping
// moves. A control the devices leave at zero is not touched, so values a script holds survive.
// Add it after the device back-end.
class ControlBindings final : public System {
public:
    static constexpr float kStickDeadZone = 0.15f;
    // A stick or trigger must travel this far to be taken while listening for a new binding.
    static constexpr float kCaptureTravel = 0.5f;
    // The riding actions, then the menu actions. A menu action's bound input stands for the key
    // the menus read (kMenuKeys); the defaults the player moved away from no longer act.
    static constexpr std::array<std::string_view, 11> kActions = {
        "throttle",  "brake",     "steer left", "steer right",  "shift",    "menu up",
        "menu down", "menu left", "menu right", "menu confirm", "menu back"};
    static constexpr std::size_t kFirstMenuAction = 5;
    static constexpr std::array<std::string_view, 6> kMenuKeys = {"up",    "down",   "left",
                                                                  "right", "return", "escape"};

    ControlBindings();

    void begin_frame(Engine& engine) override;
    void apply(Input& input);

    [[nodiscard]] static std::vector<InputSource> defaults(std::string_view action);
    // Empty for an action that is not one of kActions.
    [[nodiscard]] const std::vector<InputSource>& sources(std::string_view action) const;
    // False (and nothing changed) for an unknown action.
    bool bind(std::string_view action, std::vector<InputSource> sources);
    void reset_to_defaults();

    // The next key, button or axis movement becomes the binding of `action` on its device
    // (a key replaces the keyboard sources, a gamepad input the gamepad ones). Escape cancels.
    void listen(std::string_view action);
    [[nodiscard]] const std::string& listening() const { return listening_; }

    // Stored as "Controls.<action>" = sources' text joined by "|"; a missing or unreadable
    // entry keeps the default.
    void load(Prefs& prefs);
    void save(Prefs& prefs) const;
    [[nodiscard]] static std::string pref_key(std::string_view action);
    // Whether the devices drive held control `control` ("steer") this frame.
    [[nodiscard]] bool drives(std::string_view control) const;
    // "touch throttle": the key an on-screen touch control holds for a riding action.
    [[nodiscard]] static std::string touch_key(std::string_view action);

private:
    void feed(Input& input, const std::string& control, float value);
    [[nodiscard]] float strength(const Input& input, std::string_view action) const;
    // True when this frame's input was taken as the new binding (or cancelled the capture).
    bool capture(Input& input);
    // Menu actions: bound inputs press the menus' keys; unbound default keys are taken away.
    void translate_menu_keys(Input& input);

    std::map<std::string, std::vector<InputSource>, std::less<>> sources_;
    std::map<std::string, bool> owned_;  // controls this set on the last frame
    std::string listening_;
    std::array<bool, kMenuKeys.size()> pressing_{};  // menu keys this holds down for a bound input
};

}  // namespace pc
