#pragma once

#include "platform/math.hpp"
#include "platform/texture.hpp"

#include <memory>
#include <string>

namespace pc {

// How a surface looks: a colour, optionally multiplied by a texture. Renderers that share a
// material are drawn together, so share one instance between objects that look alike.
struct Material {
    std::string name;
    Color color = Color::white();
    TexturePtr texture;
    // Ignores the sun and ambient light (signs, emissive panels).
    bool unlit = false;
};

using MaterialPtr = std::shared_ptr<Material>;

[[nodiscard]] inline MaterialPtr make_material(std::string name, Color color, TexturePtr texture = nullptr) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->texture = std::move(texture);
    return m;
}

}  // namespace pc
