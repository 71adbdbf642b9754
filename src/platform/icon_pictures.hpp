#pragma once

#include "platform/texture.hpp"

#include <string_view>

namespace pc {

// The UI's icons as pictures a material can show (a sign standing in the world): white on
// clear, to be tinted by the material's colour.
class IconPictures {
public:
    virtual ~IconPictures() = default;
    // The icon of that name, loaded once and shared; null when the set has none of that name.
    [[nodiscard]] virtual TexturePtr picture(std::string_view name) = 0;
};

}  // namespace pc
