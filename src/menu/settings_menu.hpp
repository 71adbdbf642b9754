#pragma once

#include "platform/component.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

class ControlBindings;
class Text;

// The settings panel beyond the volumes: window, graphics quality, the screen's safe edge, units,
// camera, rumble, the on-screen touch controls, tilt steering and the riding controls. Each
// control steps its setting, stores it and applies it at once; what the gameplay scene reads
// (units, camera, rumble, touch controls, tilt) takes effect on its next start.
class SettingsMenu final : public Component {
public:
    static constexpr std::string_view kQualityKey = "Quality";  // 0 low, 1 medium, 2 high
    static constexpr std::array<int, 4> kFrameCaps = {0, 30, 60, 144};

    Ref<Text> WindowModeText;
    Ref<Text> ResolutionText;
    Ref<Text> VsyncText;
    Ref<Text> FrameCapText;
    Ref<Text> QualityText;
    Ref<Text> UnitsText;
    Ref<Text> CameraDistanceText;
    Ref<Text> CameraFovText;
    Ref<Text> RumbleText;
    Ref<Text> TouchControlsText;
    Ref<Text> SafeAreaText;
    Ref<Text> TiltSteeringText;
    Ref<Text> CalibrateTiltText;
    // One per action, in ControlBindings::kActions order.
    std::array<Ref<Text>, 11> BindingText;
    // The controls column shows the riding actions or the menu actions.
    Ref<GameObject> RidingControls;
    Ref<GameObject> MenuControls;
    Ref<Text> ControlsPageText;

    void NextWindowMode();
    void NextResolution();
    void ToggleVsync();
    void NextFrameCap();
    void NextQuality();
    void ToggleUnits();
    void NextCameraDistance();
    void NextCameraFov();
    void ToggleRumble();
    // Auto (while playing by touch), always, never.
    void NextTouchControls();
    // The margin the menus and the HUD keep from the screen's edges (a notch, rounded corners).
    void NextSafeArea();
    // Tilt steering on or off, where the device has an accelerometer; turning it on takes the
    // way the player holds the device now as riding straight.
    void ToggleTiltSteering();
    // The way the player holds the device now rides straight.
    void CalibrateTilt();
    // The next key or gamepad input becomes action `index`'s binding; Escape keeps the old one.
    void Rebind(int index);
    void ResetControls();
    void NextControlsPage();

private:
    void on_enable() override;
    void update() override;

    void refresh();
    void apply_window();
    [[nodiscard]] static std::string binding_caption(std::string_view action, const ControlBindings& b);

    // The roll of the device as held now, or why there is none ("NO SENSOR", "HOLD UPRIGHT").
    [[nodiscard]] std::optional<float> device_roll(std::string& why) const;

    bool was_listening_ = false;
    std::string calibration_;  // what the last calibration came to, shown on its control
};

}  // namespace pc
