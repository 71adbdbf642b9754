/*
 * Turns bound keys and axes into driving controls and menu key presses once per frame. apply first
 * offers the frame to capture, which acts only while an action is being listened for; if that
 * takes or cancels a binding, driving and menus are skipped for the frame. Otherwise the strengths
 * of the sources go through feed, and translate_menu_keys then stands in for the menus' keys. All
 * of them work from sources_, which bind, load and capture change and save writes out as text.
 */
#include "platform/control_bindings.hpp"

#include "platform/engine.hpp"
#include "platform/gamepad.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

constexpr std::string_view kAxisPrefix = "axis:";
constexpr std::string_view kGamepadPrefix = "gamepad ";

// sources returns a reference, so an unknown action needs an empty list that outlives the call.
const std::vector<InputSource> kNone;

InputSource key(std::string_view name) { return {std::string(name), 0}; }
InputSource axis(std::string_view name, int sign) { return {std::string(name), sign}; }

}  // namespace

std::string InputSource::text() const {
    if (axis_sign == 0) return name;
    return std::string(kAxisPrefix) + name + (axis_sign > 0 ? "+" : "-");
}

// "axis:gamepad left x-" loses its prefix, then its last character, giving the name "gamepad left
// x" and sign -1. A '|' is refused because it separates sources in a stored list, and an axis text
// under two characters would leave no name.
std::optional<InputSource> InputSource::parse(std::string_view text) {
    if (text.empty() || text.find('|') != std::string_view::npos) return std::nullopt;
    if (!text.starts_with(kAxisPrefix)) return key(text);
    text.remove_prefix(kAxisPrefix.size());
    if (text.size() < 2 || (text.back() != '+' && text.back() != '-')) return std::nullopt;
    int sign = text.back() == '+' ? 1 : -1;
    text.remove_suffix(1);
    return axis(text, sign);
}

bool InputSource::on_gamepad() const { return name.starts_with(kGamepadPrefix); }

float InputSource::read(const Input& in) const {
    if (axis_sign == 0) return in.get_key(name) ? 1.0f : 0.0f;
    // The sign makes travel towards the bound end positive: -0.6 with sign -1 reads 0.6. Travel
    // the other way turns negative and falls under the dead zone, so it reads 0. Values past the
    // dead zone are not rescaled.
    float travel = in.get_axis(name) * static_cast<float>(axis_sign);
    return travel < ControlBindings::kStickDeadZone ? 0.0f : std::min(travel, 1.0f);
}

ControlBindings::ControlBindings() { reset_to_defaults(); }

std::vector<InputSource> ControlBindings::defaults(std::string_view action) {
    if (action == "throttle") return {key("w"), key("up"), axis(gamepad::kRightTrigger, 1)};
    if (action == "brake") return {key("s"), key("down"), axis(gamepad::kLeftTrigger, 1)};
    if (action == "steer left") return {key("a"), key("left"), axis(gamepad::kLeftX, -1)};
    if (action == "steer right") return {key("d"), key("right"), axis(gamepad::kLeftX, 1)};
    if (action == "shift") return {key("left shift"), key("right shift"), key(gamepad::kRightShoulder)};
    if (action == "menu up") return {key("up"), key(gamepad::kDpadUp)};
    if (action == "menu down") return {key("down"), key(gamepad::kDpadDown)};
    if (action == "menu left") return {key("left"), key(gamepad::kDpadLeft)};
    if (action == "menu right") return {key("right"), key(gamepad::kDpadRight)};
    if (action == "menu confirm") return {key("return"), key(gamepad::kA)};
    // The input back-end already reports the pad's Back and B as Escape.
    if (action == "menu back") return {key("escape")};
    return {};
}

const std::vector<InputSource>& ControlBindings::sources(std::string_view action) const {
    auto it = sources_.find(action);
    return it == sources_.end() ? kNone : it->second;
}

bool ControlBindings::bind(std::string_view action, std::vector<InputSource> sources) {
    auto it = sources_.find(action);
    if (it == sources_.end()) return false;
    it->second = std::move(sources);
    return true;
}

void ControlBindings::reset_to_defaults() {
    // Called from the constructor, this creates the entry for each action; bind, listen and load
    // accept only actions that already have one.
    for (std::string_view action : kActions) sources_[std::string(action)] = defaults(action);
}

void ControlBindings::listen(std::string_view action) {
    // An unknown action clears the name, which also ends any listening in progress.
    listening_ = sources_.count(action) ? std::string(action) : std::string();
}

std::string ControlBindings::pref_key(std::string_view action) { return "Controls." + std::string(action); }

std::string ControlBindings::touch_key(std::string_view action) {
    return std::string(Input::kTouchKeyPrefix) + std::string(action);
}

void ControlBindings::load(Prefs& prefs) {
    for (auto& [action, list] : sources_) {
        const std::string key = pref_key(action);
        if (!prefs.has_key(key)) continue;
        const std::string stored = prefs.get_string(key);
        std::vector<InputSource> parsed;
        bool ok = !stored.empty();
        // For "w|up" the pieces are 0 to 1 and 2 to 4, then start becomes 5 and the loop ends.
        // Allowing start to equal the size makes a trailing '|' yield an empty piece, which parse
        // refuses. One bad piece rejects the whole entry, and list is replaced only after all have
        // parsed.
        for (std::size_t start = 0; ok && start <= stored.size();) {
            std::size_t end = std::min(stored.find('|', start), stored.size());
            auto source = InputSource::parse(std::string_view(stored).substr(start, end - start));
            ok = source.has_value();
            if (ok) parsed.push_back(*source);
            start = end + 1;
        }
        if (!ok) {
            log_warning("controls: stored binding \"{}\" of {} is not readable; the default is kept", stored,
                        action);
            continue;
        }
        list = std::move(parsed);
    }
}

void ControlBindings::save(Prefs& prefs) const {
    PrefsBatch together(prefs);
    for (const auto& [action, list] : sources_) {
        std::string text;
        for (const InputSource& s : list) {
            if (!text.empty()) text += '|';
            text += s.text();
        }
        prefs.set_string(pref_key(action), text);
    }
}

void ControlBindings::begin_frame(Engine& engine) { apply(engine.input()); }

// The strongest source wins instead of adding up: a held key and a trigger at 0.4 give 1.
float ControlBindings::strength(const Input& in, std::string_view action) const {
    float v = in.get_key(touch_key(action)) ? 1.0f : 0.0f;
    for (const InputSource& s : sources(action)) v = std::max(v, s.read(in));
    return v;
}

bool ControlBindings::capture(Input& in) {
    if (listening_.empty()) return false;
    std::optional<InputSource> taken;
    bool cancelled = false;
    // The first key in the list is taken, but escape cancels even when another key went down on
    // the same frame.
    for (const std::string& k : in.keys_down()) {
        if (k.starts_with(Input::kTouchKeyPrefix)) continue;  // an on-screen control, not a binding
        if (k == "escape")
            cancelled = true;
        else if (!taken)
            taken = key(k);
    }
    // Menu actions take no axis, because translate_menu_keys passes over axis sources; moving a
    // stick leaves the listening on.
    const bool menu_action =
        std::find(kActions.begin() + kFirstMenuAction, kActions.end(), listening_) != kActions.end();
    // Axes are considered only when no key was taken, and the first one with enough travel wins.
    for (std::string_view a : gamepad::kAxes) {
        float v = in.get_axis(a);
        if (!menu_action && !taken && !cancelled && std::abs(v) >= kCaptureTravel)
            taken = axis(a, v > 0 ? 1 : -1);
    }
    if (!taken && !cancelled) return false;
    // The menu behind must not also act on the key that made (or cancelled) the binding.
    if (cancelled)
        in.consume_key_down("escape");
    else if (taken->axis_sign == 0)
        in.consume_key_down(taken->name);
    if (!cancelled) {
        auto& list = sources_[listening_];
        // Only sources on the same device are replaced: binding "i" over "w", "up" and "gamepad a"
        // leaves "i" and "gamepad a".
        std::erase_if(list, [&](const InputSource& s) { return s.on_gamepad() == taken->on_gamepad(); });
        list.insert(list.begin(), *taken);
    }
    listening_.clear();
    return true;
}

void ControlBindings::apply(Input& in) {
    // The input that makes a new binding does not also drive the bike on that frame.
    if (capture(in)) return;
    feed(in, "throttle", strength(in, "throttle"));
    feed(in, "brake", strength(in, "brake"));
    // Opposite directions cancel out: left alone gives -1, and both keys held give 0, which feed
    // treats as no input.
    feed(in, "steer", strength(in, "steer right") - strength(in, "steer left"));
    feed(in, "shift", strength(in, "shift"));
    translate_menu_keys(in);
}

void ControlBindings::translate_menu_keys(Input& in) {
    // Nothing to stand in for while no key is pressed, held or let go.
    if (in.idle() && std::none_of(pressing_.begin(), pressing_.end(), [](bool p) { return p; })) return;
    // The two arrays are paired by position: i = 4 joins "menu confirm" to "return". Reordering
    // either one alone would send the wrong key.
    for (std::size_t i = 0; i < kMenuKeys.size(); ++i) {
        const std::string_view action = kActions[kFirstMenuAction + i];
        const std::string menu_key(kMenuKeys[i]);
        const auto& bound = sources(action);
        auto is_bound = [&](std::string_view k) {
            return std::any_of(bound.begin(), bound.end(),
                               [&](const InputSource& s) { return s.axis_sign == 0 && s.name == k; });
        };
        // Defaults no longer bound lose their press here, before the synthetic press below, which
        // may use the same key name and must not be swallowed.
        for (const InputSource& d : defaults(action))
            if (!is_bound(d.name)) in.consume_key_down(d.name);
        bool held = false, went_down = false;
        for (const InputSource& s : bound) {
            if (s.axis_sign != 0 || s.name == menu_key) continue;
            held = held || in.get_key(s.name);
            went_down = went_down || in.get_key_down(s.name);
        }
        // If the real menu key also went down this frame, no second press is sent.
        if (went_down && !in.get_key_down(menu_key)) in.key_event(menu_key, true);
        if (!held && pressing_[i]) in.key_event(menu_key, false);
        // Keeping this set also stops the early return above from skipping the frame that must
        // send the release.
        pressing_[i] = held;
    }
}

bool ControlBindings::drives(std::string_view control) const {
    // Uses find so that asking about a control adds no entry to owned_.
    auto it = owned_.find(std::string(control));
    return it != owned_.end() && it->second;
}

// A nonzero value is written on each call, but the release is sent once, on the change to zero.
// Later zeros do nothing until the devices drive the control again.
void ControlBindings::feed(Input& in, const std::string& control, float value) {
    bool& owned = owned_[control];
    if (value != 0) {
        in.set_control(control, value);
        owned = true;
    } else if (owned) {
        in.release_control(control);
        owned = false;
    }
}

}  // namespace pc
