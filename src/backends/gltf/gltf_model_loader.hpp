#pragma once

#include "platform/model.hpp"

#include <map>
#include <string>

namespace pc {

// Reads glTF 2.0 files (.gltf with its buffers, or .glb): node names and transforms,
// triangle meshes with positions and normals, and the base colour, metal and roughness of
// their materials. Images and animations are not read.
class GltfModelLoader final : public ModelLoader {
public:
    [[nodiscard]] ModelPtr load(const std::string& path) override;

private:
    std::map<std::string, ModelPtr, std::less<>> cache_;
};

}  // namespace pc
