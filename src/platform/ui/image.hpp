/*
 * Describes an image graphic by its sprite, fill method and fill fraction.
 */
#pragma once

#include "platform/texture.hpp"
#include "platform/ui/graphic.hpp"

#include <algorithm>

namespace pc {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image final : public Graphic {
public:
    TexturePtr sprite;
    FillMethod fill_method = FillMethod::None;

    [[nodiscard]] float fill_amount() const { return fill_amount_; }
    // Kept within 0..1; NaN reads as 0.
    void set_fill_amount(float f) { fill_amount_ = f >= 0 ? std::min(f, 1.0f) : 0.0f; }

private:
    // Private so that a write has to pass the clamp in `set_fill_amount`; starts full.
    float fill_amount_ = 1;
};

}  // namespace pc
