#pragma once

#include "platform/ref.hpp"

#include <string_view>

namespace pc {

class GameObject;
struct CityMapLook;
struct CityPlan;
class NavigationOverlay;
class Scene;
struct CityContent;

// The round map of the riding HUD inside `frame`, the layout's round card (its place and size
// are the layout's); its roads are drawn once, here, from the city's road graph.
void build_minimap(Scene& s, GameObject& frame, NavigationOverlay& nav, const CityContent& city);

// The map's colours, in the theme's tones (read on the main thread, as the theme is).
[[nodiscard]] CityMapLook minimap_look();
// Draws the map of `plan`'s city ahead of the scene, on any thread.
void prepare_minimap(const CityPlan& plan, const CityMapLook& look);

// The icon that stands for a mission of `kind` on the compass, the map and the zone's sign.
[[nodiscard]] std::string_view mission_icon(std::string_view kind);

}  // namespace pc
