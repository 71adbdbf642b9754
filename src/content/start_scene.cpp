#include "content/scenes.hpp"

#include "platform/scene.hpp"

namespace pc {

void build_start_scene(Scene&) {}

} // namespace pc
