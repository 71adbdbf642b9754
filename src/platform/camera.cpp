/*
 * Resolves the main camera by tag; a missing object, missing component or disabled camera gives
 * null.
 */
#include "platform/camera.hpp"

#include "platform/engine.hpp"

namespace pc {

Camera* Camera::main(const Engine& engine) {
    GameObject* g = engine.find_with_tag("MainCamera");
    Camera* c = g ? g->get_component<Camera>() : nullptr;
    return c && c->is_active_and_enabled() ? c : nullptr;
}

}  // namespace pc
