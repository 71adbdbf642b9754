#pragma once

#include "platform/ref.hpp"

#include <string_view>

namespace pc {

class GameObject;
class NavigationOverlay;
class Scene;
struct CityContent;

// The round map of the riding HUD under the cash and the pause button, clear of the thumb pads
// below it and the compass above; its roads are drawn once, here, from the city's road graph.
void build_minimap(Scene& s, GameObject& controls, NavigationOverlay& nav, const CityContent& city);

// The icon that stands for a mission of `kind` on the compass, the map and the zone's sign.
[[nodiscard]] std::string_view mission_icon(std::string_view kind);

}  // namespace pc
