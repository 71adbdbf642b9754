/*
 * Decides on each update whether the pads show, then keeps them placed and coloured while they do.
 * Visibility needs the HUD up and either a fixed setting or, in automatic mode, touch as the last
 * input device. Placement turns a physical pad size into canvas units and lays each pad out from
 * its lower corner of the screen.
 */
#include "gameplay/touch_ride_controls.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/screen.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/touch_button.hpp"
#include "platform/ui/ui_layout.hpp"

#include <algorithm>

namespace pc {

bool TouchRideControls::wanted(PlayerSettings::TouchControls mode, InputDevice last) {
    switch (mode) {
        case PlayerSettings::TouchControls::Shown:
            return true;
        case PlayerSettings::TouchControls::Hidden:
            return false;
        case PlayerSettings::TouchControls::Auto:
            break;
    }
    return last == InputDevice::Touch;
}

float TouchRideControls::pad_pixels(const Screen& screen) {
    const float h = static_cast<float>(screen.height);
    // On a screen 1000 pixels high a pad stays between 130 and 240 pixels, whatever the density
    // says.
    return std::clamp(screen.pixels_for_mm(kPadMm), kMinShare * h, kMaxShare * h);
}

void TouchRideControls::start() {
    if (engine().has_prefs()) mode_ = PlayerSettings::touch_controls(engine().prefs());
}

void TouchRideControls::update() {
    const bool on = Hud && Hud->active_in_hierarchy() && wanted(mode_, engine().input().last_device());
    // Must be read before the switch below, which would hide that the pads were off.
    const bool appearing = on && Pads && !Pads->active_self();
    if (Pads && Pads->active_self() != on) Pads->set_active(on);
    if (!on) return;
    // Finding the banner's strip walks every object: a new size or a new look does it at once,
    // a banner coming or going within a few frames.
    const Screen* screen = engine().service<Screen>();
    // The countdown starts at 0, so the first shown update places the pads; after that it runs out
    // every 15 frames.
    if (screen && (appearing || --frames_to_place_ <= 0 || screen->width != placed_width_ ||
                   screen->height != placed_height_)) {
        place(*screen);
        placed_width_ = screen->width;
        placed_height_ = screen->height;
        frames_to_place_ = kPlaceEvery;
    }
    for (const Ref<Image>& img : PadImages)
        if (img)
            if (auto* b = img->game_object().get_component<TouchButton>())
                img->color = b->held() ? kHeld : kIdle;
}

void TouchRideControls::place(const Screen& screen) {
    const Canvas* canvas = game_object().get_component_in_parent<Canvas>();
    const float per_unit = canvas ? laid_out_scale(engine(), *canvas, screen.width, screen.height) : 1.0f;
    // Layout works in canvas units, so screen pixels are divided by the canvas scale.
    const float pad = pad_pixels(screen) / per_unit;
    for (std::size_t i = 0; i < kPlacements.size(); ++i) {
        const Placement& p = kPlacements[i];
        auto* rt = PadImages[i] ? PadImages[i]->game_object().get_component<RectTransform>() : nullptr;
        if (!rt) continue;
        const float side = p.right ? 1.0f : 0.0f;
        // Anchors and pivot share one corner, so the position below is the gap between the
        // screen's corner and the pad's own.
        rt->anchor_min = rt->anchor_max = rt->pivot = {side, 0};
        const float in = (kMargin + p.at.x) * pad;
        // Right-hand pads move inwards along negative x: with a pad of 100 units the brake sits at
        // (-150, 30).
        rt->anchored_position = {p.right ? -in : in, (kMargin + p.at.y) * pad};
        rt->size_delta = p.size * pad;
    }
}

}  // namespace pc
