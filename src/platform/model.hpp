#pragma once

#include "platform/material.hpp"
#include "platform/math.hpp"
#include "platform/mesh.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A surface of a model file, with the hints a renderer may use beyond the colour.
struct ModelMaterial {
    std::string name;
    Color base_color = Color::white();
    float metallic = 0;
    float roughness = 1;
    bool emissive = false;  // glows by itself: drawn unlit
};

// Triangles of one material: one draw.
struct ModelPart {
    MeshPtr mesh;
    int material = -1;  // index into Model::materials, -1 for none
};

// A named node with its transform relative to its parent. Parents come before children.
struct ModelNode {
    std::string name;
    int parent = -1;
    Vec3 position;
    Quat rotation = Quat::identity();
    Vec3 scale{1, 1, 1};
    std::vector<ModelPart> parts;
};

// A model as a modelling tool exports it: a tree of named nodes carrying meshes.
struct Model {
    std::vector<ModelNode> nodes;
    std::vector<ModelMaterial> materials;

    // The index of the first node called `name`, or -1.
    [[nodiscard]] int find(std::string_view name) const {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].name == name) return static_cast<int>(i);
        return -1;
    }
};

using ModelPtr = std::shared_ptr<const Model>;

// Reads model files (an engine service). A file that cannot be read gives null and one log
// line; loading the same path again returns the same model.
class ModelLoader {
public:
    virtual ~ModelLoader() = default;
    [[nodiscard]] virtual ModelPtr load(const std::string& path) = 0;
};

}  // namespace pc
