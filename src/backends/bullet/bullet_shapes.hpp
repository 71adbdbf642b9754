#pragma once

#include "platform/collider.hpp"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <span>
#include <string_view>

namespace pc::bullet {

// The bare Bullet shape for a collider's description at its world scale, its centre offset
// left to the caller's pose. Null, with a log line naming `owner`, when there is nothing
// sound to build; a mesh keeps its triangles in `mesh_data`.
[[nodiscard]] std::unique_ptr<btCollisionShape> build_shape(
    const ColliderShape& s, Vec3 world_scale, bool for_body, std::string_view owner,
    std::unique_ptr<btStridingMeshInterface>& mesh_data);

// Builds the Bullet form of static meshes at scale one ahead, on any thread: the first mesh
// collider on one then takes that instead of building its own (waiting for it if it is being
// built). The caller keeps the meshes alive until this returns.
void prepare_meshes(std::span<const std::shared_ptr<const TriangleMesh>> meshes);
[[nodiscard]] std::uint64_t mesh_trees_built();  // bullet_mesh_trees_built()

}  // namespace pc::bullet
