#include "backends/bullet/bullet_shapes.hpp"

#include "backends/bullet/bullet_convert.hpp"
#include "platform/log.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace pc::bullet {
namespace {

// Bullet reads a collider's own arrays in place (a copy of its own would be another 48 bytes a
// triangle). The collider's view holds the mesh so that the arrays outlive the shape; one made
// ahead holds it only once a collider takes it, so that a mesh nobody uses can still go.
class MeshView final : public btTriangleIndexVertexArray {
public:
    explicit MeshView(const TriangleMesh& mesh) {
        static_assert(sizeof(Vec3) == 3 * sizeof(float));
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(mesh.indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
        part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
        part.m_numVertices = static_cast<int>(mesh.vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
        part.m_vertexStride = sizeof(Vec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        addIndexedMesh(part, PHY_INTEGER);
    }
    void hold(std::shared_ptr<const TriangleMesh> mesh) { held_ = std::move(mesh); }

private:
    std::shared_ptr<const TriangleMesh> held_;
};

// Meshes built ahead, each until its first collider takes it (a shape knows one collider).
// An entry stays, empty, once taken or once a collider built its own, so that work ahead that
// comes late does not build the mesh again; one still being built is waited for by a collider
// that asks for it, which costs it no more than building its own.
struct Prepared {
    std::weak_ptr<const TriangleMesh> source;
    std::unique_ptr<MeshView> data;
    std::unique_ptr<btCollisionShape> shape;
    bool building = false;
};
std::mutex prepared_mutex;
std::condition_variable prepared_built;
std::unordered_map<const TriangleMesh*, Prepared> prepared;
std::size_t prune_at = 64;  // entries of meshes gone are dropped as the map grows past this
std::atomic<std::uint64_t> trees_built{0};

bool whole(const TriangleMesh& mesh) {
    if (mesh.indices.size() < 3 || mesh.indices.size() % 3 != 0) return false;
    return std::all_of(mesh.indices.begin(), mesh.indices.end(),
                       [&](std::uint32_t i) { return i < mesh.vertices.size(); });
}

std::unique_ptr<btCollisionShape> take_prepared(const std::shared_ptr<const TriangleMesh>& mesh,
                                                std::unique_ptr<btStridingMeshInterface>& mesh_data) {
    std::unique_lock lock(prepared_mutex);
    auto [it, fresh] = prepared.try_emplace(mesh.get());
    Prepared& p = it->second;
    if (p.source.lock() != mesh) {  // none, or a stale one (its mesh gone, the address taken again)
        p = Prepared{mesh, nullptr, nullptr};
        if (fresh && prepared.size() > prune_at) {
            std::erase_if(prepared, [](const auto& e) { return e.second.source.expired(); });
            prune_at = 2 * prepared.size() + 64;
        }
        return nullptr;
    }
    // The element stays where it is while others are added: the reference outlives a rehash.
    prepared_built.wait(lock, [&] { return !p.building; });
    if (!p.shape) return nullptr;
    p.data->hold(mesh);
    mesh_data = std::move(p.data);
    return std::move(p.shape);
}

std::unique_ptr<btCollisionShape> make_mesh(const TriangleMesh* mesh, Vec3 k, std::string_view name,
                                            std::unique_ptr<MeshView>& view) {
    if (!mesh || mesh->indices.size() < 3 || mesh->indices.size() % 3 != 0) {
        log_warning("mesh collider on '{}' has no whole triangles; it is left out", name);
        return nullptr;
    }
    if (!whole(*mesh)) {
        log_warning("mesh collider on '{}' indexes past its {} vertices; it is left out", name,
                    mesh->vertices.size());
        return nullptr;
    }
    view = std::make_unique<MeshView>(*mesh);
    view->setScaling(bt(k));
    trees_built.fetch_add(1, std::memory_order_relaxed);
    return std::make_unique<btBvhTriangleMeshShape>(view.get(), true);
}

std::unique_ptr<btCollisionShape> build_mesh(const ColliderShape& s, Vec3 k, std::string_view name,
                                             std::unique_ptr<btStridingMeshInterface>& mesh_data) {
    if (k == Vec3::one())
        if (auto shape = take_prepared(s.mesh, mesh_data)) return shape;
    std::unique_ptr<MeshView> view;
    auto shape = make_mesh(s.mesh.get(), k, name, view);
    if (shape) {
        view->hold(s.mesh);
        mesh_data = std::move(view);
    }
    return shape;
}

}  // namespace

std::uint64_t mesh_trees_built() { return trees_built.load(std::memory_order_relaxed); }

void prepare_meshes(std::span<const std::shared_ptr<const TriangleMesh>> meshes) {
    // All are claimed first, so that a collider asking for any of them waits for it instead of
    // building a second one beside this work.
    std::vector<const TriangleMesh*> claimed;
    {
        std::lock_guard lock(prepared_mutex);
        std::erase_if(prepared, [](const auto& e) { return e.second.source.expired(); });
        for (const auto& mesh : meshes) {
            if (!mesh || !whole(*mesh)) continue;  // a collider on it says why, and builds nothing
            auto [it, fresh] = prepared.try_emplace(mesh.get());
            if (!fresh) continue;  // built, being built or taken already
            it->second.source = mesh;
            it->second.building = true;
            claimed.push_back(mesh.get());
        }
    }
    std::size_t done = 0;
    // Whatever happens to this work, nobody is left waiting for a mesh it claimed.
    struct Release {
        const std::vector<const TriangleMesh*>& claimed;
        const std::size_t& done;
        ~Release() {
            {
                std::lock_guard lock(prepared_mutex);
                for (std::size_t i = done; i < claimed.size(); ++i) prepared[claimed[i]].building = false;
            }
            prepared_built.notify_all();
        }
    } release{claimed, done};
    for (; done < claimed.size(); ++done) {
        std::unique_ptr<MeshView> data;
        auto shape = make_mesh(claimed[done], Vec3::one(), "", data);
        {
            std::lock_guard lock(prepared_mutex);
            Prepared& p = prepared[claimed[done]];
            p.data = std::move(data);
            p.shape = std::move(shape);
            p.building = false;
        }
        prepared_built.notify_all();
    }
}

std::unique_ptr<btCollisionShape> build_shape(const ColliderShape& s, Vec3 world_scale, bool for_body,
                                              std::string_view owner,
                                              std::unique_ptr<btStridingMeshInterface>& mesh_data) {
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
