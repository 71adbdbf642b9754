#include "content/scenes.hpp"

#include "platform/scene.hpp"

namespace pc {

void build_consent_scene(Scene&) {}

} // namespace pc
