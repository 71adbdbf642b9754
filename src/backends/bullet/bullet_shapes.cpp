#include "backends/bullet/bullet_shapes.hpp"

#include "backends/bullet/bullet_convert.hpp"
#include "platform/log.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace pc::bullet {
namespace {

// Meshes built ahead, each until its first collider takes it (a shape knows one collider).
struct Prepared {
    std::weak_ptr<const TriangleMesh> source;
    std::unique_ptr<btTriangleMesh> data;
    std::unique_ptr<btCollisionShape> shape;
};
std::mutex prepared_mutex;
std::unordered_map<const TriangleMesh*, Prepared> prepared;

bool whole(const TriangleMesh& mesh) {
    if (mesh.indices.size() < 3 || mesh.indices.size() % 3 != 0) return false;
    return std::all_of(mesh.indices.begin(), mesh.indices.end(),
                       [&](std::uint32_t i) { return i < mesh.vertices.size(); });
}

std::unique_ptr<btCollisionShape> take_prepared(const std::shared_ptr<const TriangleMesh>& mesh,
                                                std::unique_ptr<btTriangleMesh>& mesh_data) {
    std::lock_guard lock(prepared_mutex);
    auto it = prepared.find(mesh.get());
    if (it == prepared.end()) return nullptr;
    std::unique_ptr<btCollisionShape> shape;
    if (it->second.source.lock() == mesh) {
        mesh_data = std::move(it->second.data);
        shape = std::move(it->second.shape);
    }
    prepared.erase(it);
    return shape;
}

std::unique_ptr<btCollisionShape> make_mesh(const std::shared_ptr<const TriangleMesh>& mesh, Vec3 k,
                                            std::string_view name,
                                            std::unique_ptr<btTriangleMesh>& mesh_data) {
    if (!mesh || mesh->indices.size() < 3 || mesh->indices.size() % 3 != 0) {
        log_warning("mesh collider on '{}' has no whole triangles; it is left out", name);
        return nullptr;
    }
    auto data = std::make_unique<btTriangleMesh>();
    for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
        std::uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
        if (a >= mesh->vertices.size() || b >= mesh->vertices.size() || c >= mesh->vertices.size()) {
            log_warning("mesh collider on '{}' indexes past its {} vertices; it is left out", name,
                        mesh->vertices.size());
            return nullptr;
        }
        data->addTriangle(bt(scale(mesh->vertices[a], k)), bt(scale(mesh->vertices[b], k)),
                          bt(scale(mesh->vertices[c], k)));
    }
    auto shape = std::make_unique<btBvhTriangleMeshShape>(data.get(), true);
    mesh_data = std::move(data);
    return shape;
}

std::unique_ptr<btCollisionShape> build_mesh(const ColliderShape& s, Vec3 k, std::string_view name,
                                             std::unique_ptr<btTriangleMesh>& mesh_data) {
    if (k == Vec3::one())
        if (auto shape = take_prepared(s.mesh, mesh_data)) return shape;
    return make_mesh(s.mesh, k, name, mesh_data);
}

}  // namespace

void prepare_mesh(const std::shared_ptr<const TriangleMesh>& mesh) {
    if (!mesh || !whole(*mesh)) return;  // a collider on it says why, and builds nothing
    Prepared p{mesh, nullptr, nullptr};
    p.shape = make_mesh(mesh, Vec3::one(), "", p.data);
    std::lock_guard lock(prepared_mutex);
    std::erase_if(prepared, [](const auto& e) { return e.second.source.expired(); });
    prepared[mesh.get()] = std::move(p);
}

std::unique_ptr<btCollisionShape> build_shape(const ColliderShape& s, Vec3 world_scale, bool for_body,
                                              std::string_view owner,
                                              std::unique_ptr<btTriangleMesh>& mesh_data) {
    Vec3 k = abs3(world_scale);
    std::unique_ptr<btCollisionShape> out;
    switch (s.kind) {
        case ShapeKind::None:
            return nullptr;
        case ShapeKind::Box: {
            Vec3 half = scale(abs3(s.size), k) * 0.5f;
            out = std::make_unique<btBoxShape>(bt(half));
            break;
        }
        case ShapeKind::Sphere:
            out = std::make_unique<btSphereShape>(std::abs(s.radius) * std::max({k.x, k.y, k.z}));
            break;
        case ShapeKind::Capsule: {
            int axis = static_cast<int>(s.direction);
            float along = axis == 0 ? k.x : axis == 1 ? k.y : k.z;
            float across = axis == 0   ? std::max(k.y, k.z)
                           : axis == 1 ? std::max(k.x, k.z)
                                       : std::max(k.x, k.y);
            float r = std::abs(s.radius) * across;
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
