/*
 * Creates an object under the parent, in the parent's scene, and fills it in with the stored build
 * function.
 */
#include "platform/object_template.hpp"

#include "platform/game_object.hpp"
#include "platform/scene.hpp"

namespace pc {

GameObject& ObjectTemplate::instantiate(GameObject& parent) const {
    GameObject& g = parent.scene().create(name_ + "(Clone)", &parent);
    g.set_active(false);
    if (build_) build_(g);
    g.set_active(true);
    return g;
}

}  // namespace pc
