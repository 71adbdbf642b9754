/*
 * Connects colliders to the physics service: enabling one adds it and disabling removes it. It
 * also holds the process-wide edit counter and the mesh preparation hook.
 */
#include "platform/collider.hpp"

#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/rigidbody.hpp"

#include <atomic>

namespace pc {
namespace {

std::atomic<MeshPreparer> mesh_preparer{nullptr};
std::uint64_t shape_edits = 0;

}  // namespace

std::uint64_t collider_shape_edits() { return shape_edits; }

void note_collider_shape_edit() { ++shape_edits; }

void set_mesh_preparer(MeshPreparer preparer) { mesh_preparer = preparer; }

void prepare_meshes(std::span<const std::shared_ptr<const TriangleMesh>> meshes) {
    // The pointer is loaded once, so the one tested is the one called even if another thread
    // replaces it meanwhile.
    if (MeshPreparer p = mesh_preparer.load(); p && !meshes.empty()) p(meshes);
}

Rigidbody* Collider::attached_rigidbody() const {
    // Walks upwards from the collider's own object; a disabled body is passed over in favour of
    // one higher up.
    for (const GameObject* o = &game_object(); o; o = o->parent())
        for (Rigidbody* b : o->get_components<Rigidbody>())
            if (b->is_active_and_enabled()) return b;
    return nullptr;
}

void Collider::on_enable() {
    if (auto* p = engine().service<Physics>()) p->add_collider(*this);
}

void Collider::on_disable() {
    if (auto* p = engine().service<Physics>()) p->remove_collider(*this);
}

}  // namespace pc
