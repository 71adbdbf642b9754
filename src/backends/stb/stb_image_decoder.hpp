#pragma once

#include "platform/texture.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace pc {

// Images larger than this on either side are refused rather than decoded.
inline constexpr int kMaxImageSide = 4096;

// PNG, JPEG, BMP, TGA or GIF bytes as an RGBA8 texture; null with `error` set on failure.
[[nodiscard]] TexturePtr decode_image(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace pc
