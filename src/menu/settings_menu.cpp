/*
 * Steps through settings that live in the preferences, not in this object. A handler reads the
 * stored value, works out the next one, writes it back and calls refresh, which reads the
 * preferences again and rewrites the labels. Window settings take a detour through apply_window,
 * which hands the saved values to the window first. Rebinding spans several frames: Rebind starts
 * the capture, and update notices its end and saves the result.
 */
#include "menu/settings_menu.hpp"

#include "core/player_settings.hpp"
#include "core/sound_manager.hpp"
#include "gameplay/tilt_steering.hpp"
#include "platform/control_bindings.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/motion_sensor.hpp"
#include "platform/prefs.hpp"
#include "platform/screen.hpp"
#include "platform/ui/text.hpp"
#include "platform/window_settings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace pc {
namespace {

// Sizes offered when the display lists none (an off-screen context) and between its own.
constexpr std::array<WindowSize, 4> kCommonSizes = {{{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}}};

void click() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayClickSoundEffect();
}

// An unassigned label is skipped, so a panel can leave out controls.
void set(const Ref<Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}

// A value not in the table counts as index 0, so the result can always be used as an index into a
// table of the same length.
template <class T, std::size_t N>
std::size_t index_of(const std::array<T, N>& values, T value) {
    auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? 0 : static_cast<std::size_t>(it - values.begin());
}

// Wraps from the last step to the first. With frame caps 0, 30, 60 and 144, 144 leads to 0; a
// stored 90 is not listed, counts as index 0 and leads to 30.
template <class T, std::size_t N>
T next_step(const std::array<T, N>& steps, T current) {
    return steps[(index_of(steps, current) + 1) % N];
}

std::string upper(std::string s) {
    // The parameter is unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// What a player reads for an input: keys as their keycaps, gamepad inputs by their short names.
std::string source_caption(const InputSource& s) {
    static const std::map<std::string, std::string, std::less<>> pad{
        {"gamepad left shoulder", "LB"}, {"gamepad right shoulder", "RB"}, {"gamepad left trigger", "LT"},
        {"gamepad right trigger", "RT"}, {"gamepad left x", "LS"},         {"gamepad left y", "LS"},
        {"gamepad right x", "RS"},       {"gamepad right y", "RS"}};
    std::string name = s.name;
    // The table is tried first; other gamepad inputs just lose their "gamepad " prefix, so
    // "gamepad start" would read "START". Keyboard names pass through unchanged.
    if (auto it = pad.find(name); it != pad.end())
        name = it->second;
    else if (s.on_gamepad())
        name = name.substr(std::string_view("gamepad ").size());
    // The axis is tested on s.name, since `name` may already be the short form. "gamepad left x"
    // with a positive sign reads "LS RIGHT", and "gamepad left y" with a negative one "LS DOWN".
    if (s.axis_sign != 0 && s.name.ends_with(" x")) name += s.axis_sign > 0 ? " RIGHT" : " LEFT";
    if (s.axis_sign != 0 && s.name.ends_with(" y")) name += s.axis_sign > 0 ? " UP" : " DOWN";
    return upper(name);
}

}  // namespace

// Drops the last calibration message, so a reopened panel shows "CALIBRATE" and not an old result.
void SettingsMenu::on_enable() {
    calibration_.clear();
    refresh();
}

// Looks for the change from listening to not listening, which was_listening_ carries from one
// frame to the next. It is updated on every pass, so a capture is saved once.
void SettingsMenu::update() {
    auto* bindings = engine().service<ControlBindings>();
    const bool listening = bindings && !bindings->listening().empty();
    // The capture ended this frame: keep what it took.
    if (was_listening_ && !listening) {
        bindings->save(engine().prefs());
        refresh();
    }
    was_listening_ = listening;
}

void SettingsMenu::NextWindowMode() {
    click();
    WindowSettings s = WindowSettings::load(engine().prefs());
    // Cycles through the three mode values 0, 1, 2 and back to 0; a new mode needs the 3 changed
    // here and a name added in refresh.
    s.mode = static_cast<WindowMode>((static_cast<int>(s.mode) + 1) % 3);
    s.save(engine().prefs());
    apply_window();
}

// Merges the display's sizes with the common ones, orders them and takes the one after the current
// size. With the common sizes alone, 1600 x 900 leads to 1920 x 1080, and 2560 x 1440 wraps to
// 1280 x 720. A current size that is not in the list also leads to the smallest.
void SettingsMenu::NextResolution() {
    click();
    WindowSettings s = WindowSettings::load(engine().prefs());
    std::vector<WindowSize> sizes;
    if (auto* window = engine().service<WindowControl>()) sizes = window->display_sizes();
    for (WindowSize c : kCommonSizes)
        if (std::find(sizes.begin(), sizes.end(), c) == sizes.end()) sizes.push_back(c);
    // Sizes too small in either direction are dropped. The common sizes all pass, so the list is
    // never empty and front() below is valid.
    std::erase_if(sizes, [](WindowSize z) { return z.width < 640 || z.height < 360; });
    // Orders by area, then by width, so sizes of equal area still have a fixed order and each step
    // leads to a definite next one.
    std::sort(sizes.begin(), sizes.end(), [](WindowSize a, WindowSize b) {
        return a.width * a.height < b.width * b.height ||
               (a.width * a.height == b.width * b.height && a.width < b.width);
    });
    auto it = std::find(sizes.begin(), sizes.end(), s.size);
    s.size = it == sizes.end() || it + 1 == sizes.end() ? sizes.front() : *(it + 1);
    s.save(engine().prefs());
    apply_window();
}

void SettingsMenu::ToggleVsync() {
    click();
    WindowSettings s = WindowSettings::load(engine().prefs());
    s.vsync = !s.vsync;
    s.save(engine().prefs());
    apply_window();
}

void SettingsMenu::NextFrameCap() {
    click();
    WindowSettings s = WindowSettings::load(engine().prefs());
    s.max_fps = next_step(kFrameCaps, s.max_fps);
    s.save(engine().prefs());
    apply_window();
}

void SettingsMenu::NextQuality() {
    click();
    // Clamped before stepping, so a stored value out of range still gives a valid step: 9 counts
    // as 2 and leads to 0. With nothing stored, the start is 2.
    int q = std::clamp(engine().prefs().get_int(kQualityKey, 2), 0, 2);
    engine().prefs().set_int(kQualityKey, (q + 1) % 3);
    refresh();
}

void SettingsMenu::ToggleUnits() {
    click();
    engine().prefs().set_int(PlayerSettings::kUnitsKey, PlayerSettings::miles(engine().prefs()) ? 0 : 1);
    refresh();
}

void SettingsMenu::NextCameraDistance() {
    click();
    Prefs& prefs = engine().prefs();
    prefs.set_float(PlayerSettings::kCameraDistanceKey,
                    next_step(PlayerSettings::kCameraDistances, PlayerSettings::camera_distance(prefs)));
    refresh();
}

void SettingsMenu::NextCameraFov() {
    click();
    Prefs& prefs = engine().prefs();
    prefs.set_float(PlayerSettings::kCameraFovKey,
                    next_step(PlayerSettings::kCameraFovs, PlayerSettings::camera_fov(prefs)));
    refresh();
}

void SettingsMenu::ToggleRumble() {
    click();
    engine().prefs().set_int(PlayerSettings::kRumbleKey, PlayerSettings::rumble(engine().prefs()) ? 0 : 1);
    refresh();
}

void SettingsMenu::NextTouchControls() {
    click();
    Prefs& prefs = engine().prefs();
    // As with the window mode, the 3 is the number of choices and must match the kTouch names in
    // refresh.
    const int next = (static_cast<int>(PlayerSettings::touch_controls(prefs)) + 1) % 3;
    prefs.set_int(PlayerSettings::kTouchControlsKey, next);
    refresh();
}

void SettingsMenu::NextSafeArea() {
    click();
    Prefs& prefs = engine().prefs();
    const float share = next_step(PlayerSettings::kSafeAreas, PlayerSettings::safe_area(prefs));
    prefs.set_float(PlayerSettings::kSafeAreaKey, share);
    // The screen holds its own copy of the inset, so it is written as well as the preference;
    // otherwise the margin would not change yet.
    if (Screen* screen = engine().service<Screen>()) screen->safe_inset = share;
    refresh();
}

// Writes `why` only on failure. On success it is left alone, and the callers put "CENTRED" there
// themselves.
std::optional<float> SettingsMenu::device_roll(std::string& why) const {
    const auto* sensor = engine().service<MotionSensor>();
    const auto reading = sensor ? sensor->acceleration() : std::nullopt;
    if (!reading) {
        why = "NO SENSOR";
        return std::nullopt;
    }
    auto roll = TiltSteering::roll_degrees(*reading);
    if (!roll) why = "HOLD UPRIGHT";
    return roll;
}

// Turning it on needs a roll reading, which is stored as the neutral angle along with the switch.
// Without one the setting stays off, and calibration_ holds the reason for refresh to show.
void SettingsMenu::ToggleTiltSteering() {
    click();
    Prefs& prefs = engine().prefs();
    if (PlayerSettings::tilt_steering(prefs)) {
        prefs.set_int(PlayerSettings::kTiltSteeringKey, 0);
        calibration_.clear();
    } else if (auto roll = device_roll(calibration_)) {
        prefs.set_int(PlayerSettings::kTiltSteeringKey, 1);
        prefs.set_float(PlayerSettings::kTiltNeutralKey, *roll);
        calibration_ = "CENTRED";
    }
    refresh();
}

// Replaces only the neutral angle and leaves the on/off setting alone. A failed reading keeps the
// old angle.
void SettingsMenu::CalibrateTilt() {
    click();
    if (auto roll = device_roll(calibration_)) {
        engine().prefs().set_float(PlayerSettings::kTiltNeutralKey, *roll);
        calibration_ = "CENTRED";
    }
    refresh();
}

void SettingsMenu::Rebind(int index) {
    click();
    auto* bindings = engine().service<ControlBindings>();
    if (!bindings || index < 0 || index >= static_cast<int>(ControlBindings::kActions.size())) return;
    bindings->listen(ControlBindings::kActions[static_cast<std::size_t>(index)]);
    // Set here and not left to update, so a capture that ends before the next update is still
    // noticed and saved.
    was_listening_ = true;
    refresh();
}

void SettingsMenu::ResetControls() {
    click();
    if (auto* bindings = engine().service<ControlBindings>()) {
        bindings->reset_to_defaults();
        bindings->save(engine().prefs());
    }
    refresh();
}

void SettingsMenu::NextControlsPage() {
    click();
    // Read once before either column is switched, because the menu column takes the riding
    // column's old state.
    const bool riding = RidingControls && RidingControls->active_self();
    if (RidingControls) RidingControls->set_active(!riding);
    if (MenuControls) MenuControls->set_active(riding);
    refresh();
}

// Loads from the preferences, so callers must save their change first or the old settings are
// applied again.
void SettingsMenu::apply_window() {
    if (auto* window = engine().service<WindowControl>())
        window->apply(WindowSettings::load(engine().prefs()));
    refresh();
}

// Shows at most one key and one gamepad input, the first of each in the action's sources. Sources
// W, Up and the right trigger read "W / RT"; with one side missing the other stands alone, and
// with none it is "-".
std::string SettingsMenu::binding_caption(std::string_view action, const ControlBindings& b) {
    if (b.listening() == action) return "PRESS A KEY";
    std::string keys, pad;
    for (const InputSource& s : b.sources(action)) {
        std::string& side = s.on_gamepad() ? pad : keys;
        if (side.empty()) side = source_caption(s);
    }
    if (keys.empty() || pad.empty()) return keys.empty() ? (pad.empty() ? "-" : pad) : keys;
    return keys + " / " + pad;
}

// Rewrites every label from the stored values, so a handler need not know which ones its change
// affects.
void SettingsMenu::refresh() {
    Prefs& prefs = engine().prefs();
    const WindowSettings w = WindowSettings::load(prefs);
    // Indexed by the mode's numeric value, so the names must keep the order of WindowMode.
    static constexpr std::array<const char*, 3> kModes = {"WINDOWED", "BORDERLESS", "FULL SCREEN"};
    set(WindowModeText, kModes[static_cast<std::size_t>(w.mode)]);
    set(ResolutionText, fmt::format("{} x {}", w.size.width, w.size.height));
    set(VsyncText, w.vsync ? "ON" : "OFF");
    set(FrameCapText, w.max_fps == 0 ? "NONE" : fmt::format("{} FPS", w.max_fps));
    static constexpr std::array<const char*, 3> kQualities = {"LOW", "MEDIUM", "HIGH"};
    set(QualityText, kQualities[static_cast<std::size_t>(std::clamp(prefs.get_int(kQualityKey, 2), 0, 2))]);
    set(UnitsText, PlayerSettings::miles(prefs) ? "MPH" : "KM/H");
    // Runs parallel to PlayerSettings::kCameraDistances; a distance not listed there shows as the
    // first name.
    static constexpr std::array<const char*, 3> kDistances = {"NEAR", "MEDIUM", "FAR"};
    set(CameraDistanceText,
        kDistances[index_of(PlayerSettings::kCameraDistances, PlayerSettings::camera_distance(prefs))]);
    set(CameraFovText, fmt::format("{:.0f}\u00b0", PlayerSettings::camera_fov(prefs)));
    set(RumbleText, PlayerSettings::rumble(prefs) ? "ON" : "OFF");
    static constexpr std::array<const char*, 3> kTouch = {"AUTO", "ON", "OFF"};
    set(TouchControlsText, kTouch[static_cast<std::size_t>(PlayerSettings::touch_controls(prefs))]);
    // A share of the screen, shown as a percentage: 0.05 reads "5%".
    const float safe = PlayerSettings::safe_area(prefs);
    set(SafeAreaText, safe == 0 ? "NONE" : fmt::format("{:.0f}%", safe * 100));
    set(TiltSteeringText, PlayerSettings::tilt_steering(prefs) ? "ON" : "OFF");
    set(CalibrateTiltText, calibration_.empty() ? "CALIBRATE" : calibration_);
    set(ControlsPageText, MenuControls && MenuControls->active_self() ? "MENU KEYS" : "RIDING KEYS");
    const auto* bindings = engine().service<ControlBindings>();
    // The same index serves both arrays, so kActions needs at least as many entries as
    // BindingText.
    for (std::size_t i = 0; i < BindingText.size(); ++i)
        set(BindingText[i], bindings ? binding_caption(ControlBindings::kActions[i], *bindings) : "-");
}

}  // namespace pc
