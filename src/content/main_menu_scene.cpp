#include "content/scenes.hpp"

#include "platform/scene.hpp"

namespace pc {

void build_main_menu_scene(Scene&) {}

} // namespace pc
