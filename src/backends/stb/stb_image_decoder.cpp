/*
 * Decodes image bytes already in memory into an RGBA8 Texture, with a private build of stb_image
 * and no file access.
 */
#include "backends/stb/stb_image_decoder.hpp"

#include <climits>
#include <cstring>

// Private copy of the decoder: static functions only, so no symbol meets another copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
// Must be defined before the include, because stb_image otherwise sets its own limit.
#define STBI_MAX_DIMENSIONS 4096
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

// Ties stb's limit to the header's constant, so changing only one stops the build.
static_assert(STBI_MAX_DIMENSIONS == pc::kMaxImageSide);

namespace pc {

TexturePtr decode_image(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "image data is empty";
        return nullptr;
    }
    // stb takes the length as an int, so a larger size must be refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "image data is too large";
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("image could not be decoded: ") + stbi_failure_reason();
        return nullptr;
    }
    auto tex = std::make_shared<Texture>();
    tex->width = w;
    tex->height = h;
    // The copy lets stb's own buffer be freed before the texture is returned.
    tex->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    tex->version = 1;
    stbi_image_free(pixels);
    return tex;
}

}  // namespace pc
