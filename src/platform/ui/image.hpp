#pragma once

#include "platform/texture.hpp"
#include "platform/ui/graphic.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace pc {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// How the renderer draws an image that has no sprite: rounded corners, a vertical gradient, an
// outline and a soft drop shadow, all at about the cost of a plain rectangle. Lengths are in
// canvas units.
struct ImageShape {
    float corner_radius = 0;
    // The colour at the bottom edge, blended from `color` at the top; none: one colour.
    std::optional<Color> bottom_color;
    float outline = 0;
    Color outline_color{1, 1, 1, 0.2f};
    float shadow = 0;  // the shadow's blur; 0 draws none
    Vec2 shadow_offset{0, -8};
    float shadow_opacity = 0.45f;
};

class Image final : public Graphic {
public:
    TexturePtr sprite;
    // A picture of the renderer's icon set by name ("cash", "fuel"), tinted by `color`; it takes
    // the place of the sprite and the shape.
    std::string icon;
    ImageShape shape;
    FillMethod fill_method = FillMethod::None;

    [[nodiscard]] float fill_amount() const { return fill_amount_; }
    // Kept within 0..1; NaN reads as 0.
    void set_fill_amount(float f) { fill_amount_ = f >= 0 ? std::min(f, 1.0f) : 0.0f; }

private:
    // Private so that a write has to pass the clamp in `set_fill_amount`; starts full.
    float fill_amount_ = 1;
};

}  // namespace pc
