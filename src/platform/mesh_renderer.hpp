#pragma once

#include "platform/component.hpp"
#include "platform/material.hpp"
#include "platform/mesh.hpp"

namespace pc {

// Draws a mesh at its object's transform. Without a material it is drawn plain grey.
class MeshRenderer final : public Component {
public:
    MeshPtr mesh;
    MaterialPtr material;
};

}  // namespace pc
