#pragma once

#include "core/player_settings.hpp"
#include "platform/component.hpp"
#include "platform/input.hpp"
#include "platform/math.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace pc {

class Image;
struct Screen;

// The on-screen riding controls of a touch screen: steering under the left thumb, throttle,
// brake and kick-down under the right. Each pad is a TouchButton that holds its riding
// action's touch key, so the pads drive the bike through the same bindings as the keys. They
// show while the riding HUD is up and the player plays by touch (or always, or never, as the
// settings say), sized in millimetres from the screen's density and set in its lower corners.
class TouchRideControls final : public Component {
public:
    // Where a pad goes: its lower outer corner sits `at` pad sizes in from the lower left (or
    // right) corner of the screen, past the margin, and it is `size` pad sizes large.
    struct Placement {
        std::string_view name;     // of its object
        std::string_view action;   // a riding action of the control bindings
        std::string_view caption;  // the text key of its caption
        bool right;
        Vec2 at;
        Vec2 size;
    };
    static constexpr std::array<Placement, 5> kPlacements = {{
        {"TouchSteerLeft", "steer left", "steer_left", false, {0, 0}, {1, 1}},
        {"TouchSteerRight", "steer right", "steer_right", false, {1.2f, 0}, {1, 1}},
        {"TouchThrottle", "throttle", "throttle", true, {0, 0}, {1, 1}},
        {"TouchBrake", "brake", "brake", true, {1.2f, 0}, {1, 1}},
        {"TouchShift", "shift", "shift", true, {0, 1.2f}, {2.2f, 0.55f}},
    }};
    // A pad a thumb covers comfortably, kept within these shares of the screen's height where
    // the reported density would make it tiny or crowd the HUD.
    static constexpr float kPadMm = 15;
    static constexpr float kMinShare = 0.13f, kMaxShare = 0.24f;
    static constexpr float kMargin = 0.3f;  // from the screen's edges, in pad sizes
    // A dark see-through face keeps the white caption readable over bright road paint and dark
    // asphalt alike; held, the pad lights up under the thumb.
    static constexpr Color kIdle{0.06f, 0.08f, 0.13f, 0.45f};
    static constexpr Color kHeld{0.22f, 0.34f, 0.64f, 0.7f};
    static constexpr float kCaptionSize = 30, kMinCaptionSize = 24;  // canvas units

    // Shown only while this is up (the riding HUD, hidden under panels and the pause).
    Ref<GameObject> Hud;
    // The holder of the pads, switched on and off as a whole.
    Ref<GameObject> Pads;
    // One per placement, in kPlacements order.
    std::array<Ref<Image>, kPlacements.size()> PadImages;

    [[nodiscard]] static bool wanted(PlayerSettings::TouchControls mode, InputDevice last);
    // A pad's side in screen pixels.
    [[nodiscard]] static float pad_pixels(const Screen& screen);

private:
    void start() override;
    void update() override;
    void place(const Screen& screen);

    static constexpr int kPlaceEvery = 15;  // frames

    PlayerSettings::TouchControls mode_ = PlayerSettings::TouchControls::Auto;
    int placed_width_ = 0, placed_height_ = 0;
    int frames_to_place_ = 0;
};

}  // namespace pc
