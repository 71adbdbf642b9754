/*
 * Turns a collider description into a Bullet shape, with the world scale baked into its dimensions
 * or vertices. A null return means the collider gets no shape, and the mesh cases that end so log
 * a warning naming the owner. A mesh shape only points at its triangles, so these go out through
 * mesh_data and the caller must keep them alive as long as the shape.
 */
#include "backends/bullet/bullet_shapes.hpp"

#include "backends/bullet/bullet_convert.hpp"
#include "platform/log.hpp"

#include <algorithm>
#include <cmath>

namespace pc::bullet {
namespace {

std::unique_ptr<btCollisionShape> build_mesh(const ColliderShape& s, Vec3 k, std::string_view name,
                                             std::unique_ptr<btTriangleMesh>& mesh_data) {
    const auto& mesh = s.mesh;
    if (!mesh || mesh->indices.size() < 3 || mesh->indices.size() % 3 != 0) {
        log_warning("mesh collider on '{}' has no whole triangles; it is left out", name);
        return nullptr;
    }
    auto data = std::make_unique<btTriangleMesh>();
    for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
        std::uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
        // One bad index rejects the whole mesh; mesh_data is still untouched here, as the
        // triangles so far are held locally.
        if (a >= mesh->vertices.size() || b >= mesh->vertices.size() || c >= mesh->vertices.size()) {
            log_warning("mesh collider on '{}' indexes past its {} vertices; it is left out", name,
                        mesh->vertices.size());
            return nullptr;
        }
        data->addTriangle(bt(scale(mesh->vertices[a], k)), bt(scale(mesh->vertices[b], k)),
                          bt(scale(mesh->vertices[c], k)));
    }
    // The constructor builds the bounding tree at once, so every triangle has to be added before
    // this.
    auto shape = std::make_unique<btBvhTriangleMeshShape>(data.get(), true);
    // Moving the pointer does not move the triangles, so the shape's reference to them stays
    // valid.
    mesh_data = std::move(data);
    return shape;
}

}  // namespace

std::unique_ptr<btCollisionShape> build_shape(const ColliderShape& s, Vec3 world_scale, bool for_body,
                                              std::string_view owner,
                                              std::unique_ptr<btTriangleMesh>& mesh_data) {
    Vec3 k = abs3(world_scale);
    std::unique_ptr<btCollisionShape> out;
    switch (s.kind) {
        case ShapeKind::None:
            return nullptr;
        case ShapeKind::Box: {
            // Bullet takes half extents, measured from the centre.
            Vec3 half = scale(abs3(s.size), k) * 0.5f;
            out = std::make_unique<btBoxShape>(bt(half));
            break;
        }
        case ShapeKind::Sphere:
            // A sphere cannot stretch, so the largest axis wins: radius 0.5 under scale (1, 2, 1)
            // becomes 1.
            out = std::make_unique<btSphereShape>(std::abs(s.radius) * std::max({k.x, k.y, k.z}));
            break;
        case ShapeKind::Capsule: {
            int axis = static_cast<int>(s.direction);
            float along = axis == 0 ? k.x : axis == 1 ? k.y : k.z;
            // The round section cannot become an ellipse, so the larger of the two cross axes
            // scales the radius.
            float across = axis == 0   ? std::max(k.y, k.z)
                           : axis == 1 ? std::max(k.x, k.z)
                                       : std::max(k.x, k.y);
            float r = std::abs(s.radius) * across;
            // Bullet's capsule height leaves out the two caps. Height 2 with radius 0.5 gives a
            // cylinder of 1; height 1 with radius 1 would give -1, so it is held at 0 and the
            // capsule becomes a sphere.
            float cyl = std::max(0.0f, std::abs(s.height) * along - 2 * r);
            if (axis == 0)
                out = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (axis == 1)
                out = std::make_unique<btCapsuleShape>(r, cyl);
            else
                out = std::make_unique<btCapsuleShapeZ>(r, cyl);
            break;
        }
        case ShapeKind::Mesh: {
            // Bullet's triangle mesh shape is meant for static objects, so a moving body is
            // refused before any triangles are built.
            if (for_body) {
                log_warning("mesh collider on '{}' is under a moving body; mesh colliders are static only",
                            owner);
                return nullptr;
            }
            out = build_mesh(s, k, owner, mesh_data);
            break;
        }
    }
    return out;
}

}  // namespace pc::bullet
