#pragma once

#include "platform/ui/graphic.hpp"

#include <string>

namespace pc {

enum class TextAlign { Left, Center, Right };

class Text final : public Graphic {
public:
    std::string text;
    float font_size = 36;
    TextAlign alignment = TextAlign::Center;
};

} // namespace pc
