#include "content/scenes.hpp"

#include "platform/scene.hpp"

namespace pc {

void build_gameplay_scene(Scene&) {}

} // namespace pc
