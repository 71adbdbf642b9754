#pragma once

#include "platform/math.hpp"

namespace pc {

class GameObject;
class NavigationMarker;

// The mark the compass strip and the map draw for a marker: a marker with an icon shows it in
// its colour on a dark disc ringed in that colour, one without a plain dot with a dark rim, so
// that either reads against sky, walls and roads alike.
GameObject& make_navigation_mark(GameObject& parent, const char* name, float size);
void style_navigation_mark(GameObject& mark, const NavigationMarker* marker, Color colour, Color disc);

}  // namespace pc
