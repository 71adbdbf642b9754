#pragma once

#include "content/city/city_generator.hpp"

namespace pc {

class GameObject;
class ItemActivator;
class Scene;

// Builds the generated city under `parent`: per tile, one merged mesh for each look, a
// low-detail mesh of the whole tile drawn instead from afar (switched by the distance of the
// activator's player, when it carries the camera) and one static collider for all that stands;
// props that the activator switches by distance; the landmarks and the sea wall.
void build_city_scene(Scene& s, GameObject& parent, const CityPlan& plan, const City& city,
                      ItemActivator& activator);

// Generates the city and shapes its meshes ahead of the scene, on any thread: the next
// build_city_scene of the same city takes them and is left only the objects to make.
void prepare_city(const CityPlan& plan);

// Whether the city in `s` is still shaping the full meshes of tiles that came near the eye:
// they show their low-detail meshes until it is done.
[[nodiscard]] bool city_shaping(const Scene& s);

// Side of the square tiles the city is split into.
inline constexpr float kCityTile = 200;

}  // namespace pc
