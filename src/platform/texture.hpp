#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pc {

// An RGBA8 image in memory, rows from the top. The renderer uploads it when `version` moves.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t version = 0;
    // The smaller levels a surface seen shrunk in the world needs; a picture the UI draws near
    // its own size goes up without them, in a fraction of the time.
    bool mipmaps = true;
    // The owner reads the pixels no more once they are handed over: a renderer that keeps its
    // own copy on the GPU frees them after the upload. A new `version` needs new pixels.
    bool upload_only = false;
    // Opaque flat colours that 16 bits a texel carry as well as 32 (a map, a diagram): the
    // renderer may keep it in half the memory. Its alpha is then taken as 1.
    bool low_colour = false;

    [[nodiscard]] bool valid() const {
        return width > 0 && height > 0 && rgba.size() == static_cast<std::size_t>(width) * height * 4;
    }
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace pc
