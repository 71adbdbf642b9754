/*
 * Moves RGBA8 images between disk and Texture through the stb libraries. Failures are logged and
 * returned as false or null.
 */
#include "backends/stb/image_file.hpp"

#include "platform/log.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace pc {

bool write_png(const std::string& path, const Texture& image) {
    if (!image.valid()) {
        log_error("screenshot: no image to write to {}", path);
        return false;
    }
    // The last argument is the row stride in bytes; rows are packed, so a 100-pixel-wide image has
    // a stride of 400.
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        log_error("screenshot: cannot write {}", path);
        return false;
    }
    return true;
}

TexturePtr load_image(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb convert to four channels, whatever count the file has.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        log_error("image: cannot read {} ({})", path,
                  stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    // The pixels are copied, so stb's buffer can be freed below.
    t->rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    t->version = 1;
    stbi_image_free(data);
    return t;
}

}  // namespace pc
