#pragma once

#include "platform/collider.hpp"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <string_view>

namespace pc::bullet {

// The bare Bullet shape for a collider's description at its world scale, its centre offset
// left to the caller's pose. Null, with a log line naming `owner`, when there is nothing
// sound to build; a mesh keeps its triangles in `mesh_data`.
[[nodiscard]] std::unique_ptr<btCollisionShape> build_shape(
    const ColliderShape& s, Vec3 world_scale, bool for_body, std::string_view owner,
    std::unique_ptr<btStridingMeshInterface>& mesh_data);

// Builds the Bullet form of a static mesh at scale one ahead, on any thread: the first mesh
// collider on it then takes that instead of building its own.
void prepare_mesh(const std::shared_ptr<const TriangleMesh>& mesh);

}  // namespace pc::bullet
