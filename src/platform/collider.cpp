/*
 * Registers a collider with the physics service while it is live, and finds the body that carries
 * it.
 */
#include "platform/collider.hpp"

#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/rigidbody.hpp"

namespace pc {

Rigidbody* Collider::attached_rigidbody() const {
    // A disabled body is passed over, so a live one higher up can still claim the collider.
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
