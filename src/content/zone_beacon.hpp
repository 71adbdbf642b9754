#pragma once

#include "platform/math.hpp"
#include "platform/ref.hpp"

#include <string_view>

namespace pc {

class GameObject;
class Scene;

// What makes a mission's zone stand out down a street: a ring of light on the ground, a column
// of light above it that shows over the roofs from a few hundred metres, and the mission's icon
// on a sign that turns to face `camera`. All unlit, with meshes and materials shared between
// zones. `ground` is the ground's height in the zone's own space.
void add_zone_beacon(Scene& s, GameObject& zone, float ground, std::string_view icon, Color colour,
                     const Ref<GameObject>& camera);

}  // namespace pc
