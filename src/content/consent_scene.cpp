#include "content/scenes.hpp"

#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace pc {
namespace {

// Moves on to the start scene until the consent popup takes this scene over.
class MoveOnToStart final : public Component {
    void start() override { engine().scenes().load(1); }
};

} // namespace

void build_consent_scene(Scene& scene) { scene.create("Consent").add_component<MoveOnToStart>(); }

} // namespace pc
