#pragma once

#include "platform/texture.hpp"
#include "platform/ui/graphic.hpp"

namespace pc {

// Shows a texture as it is, tinted by `color`.
class RawImage final : public Graphic {
public:
    TexturePtr texture;
};

}  // namespace pc
