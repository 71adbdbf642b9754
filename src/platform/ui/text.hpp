#pragma once

#include "platform/ui/graphic.hpp"

#include <string>

namespace pc {

enum class TextAlign { Left, Center, Right };
// Body text, or the bold display face of titles.
enum class FontFace { Body, Display };

// A label. Labels let the pointer through to what lies under them unless marked as input
// targets. With `best_fit`, text that does not fit its box at `font_size` is drawn smaller,
// down to `min_font_size`, instead of running out of the box.
class Text final : public Graphic {
public:
    Text() { raycast_target = false; }

    std::string text;
    float font_size = 36;
    TextAlign alignment = TextAlign::Center;
    FontFace face = FontFace::Body;
    bool best_fit = false;
    float min_font_size = 14;
};

}  // namespace pc
