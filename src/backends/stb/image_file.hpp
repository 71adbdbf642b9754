#pragma once

#include "platform/texture.hpp"

#include <string>

namespace pc {

// Writes an RGBA8 image (rows from the top) as a PNG; false and a log line on failure.
bool write_png(const std::string& path, const Texture& image);
// Reads a PNG, JPEG or other common image into RGBA8; null and a log line on failure.
[[nodiscard]] TexturePtr load_image(const std::string& path);

}  // namespace pc
