#pragma once

#include "platform/material.hpp"
#include "platform/math.hpp"

#include <array>

namespace pc {

class GameObject;
class Scene;

// The shared looks of the scenes. Materials are shared so that the renderer draws alike
// objects together.
struct Palette {
    Palette();
    MaterialPtr ground, wall, marker, wheel, rider, car, glass;
    std::array<MaterialPtr, 5> buildings;
};

[[nodiscard]] const Palette& palette();

// A drawn box (or cylinder) under `parent`, scaled apart from the parent's own collider.
void add_visual(Scene& s, GameObject& parent, Vec3 local_position, Vec3 size, const MaterialPtr& material,
                bool cylinder = false);
// A bike's body, two wheels and, when given, its rider; bikes of one colour share a material.
void add_bike_model(Scene& s, GameObject& bike, GameObject* rider, Color colour);
void add_car_model(Scene& s, GameObject& car);
// The sun and the sky of a scene.
void add_sun_and_sky(Scene& s);

} // namespace pc
