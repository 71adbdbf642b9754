#pragma once

#include "platform/texture.hpp"

#include <string>

namespace pc {

// The last drawn frame, offered by a renderer that keeps one.
class Screenshot {
public:
    virtual ~Screenshot() = default;
    // The last frame as RGBA8, rows from the top; empty before anything was drawn.
    [[nodiscard]] virtual Texture capture() = 0;
    // Writes the last frame as a PNG; false (and a log line) when it cannot.
    virtual bool write_png(const std::string& path) = 0;
};

}  // namespace pc
