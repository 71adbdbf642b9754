#pragma once

#include "platform/material.hpp"
#include "platform/math.hpp"

#include <array>
#include <filesystem>
#include <optional>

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
// A bike's model and, when given, its rider; bikes of one colour share a material. The model
// comes from `model_file` when the scene's engine can read it (the parts called "Paint" take
// `colour`, and the wheels, fork and brake light move with the bike's controller); otherwise
// it is a plain body on two wheels.
// The rider's helmet ("Helmet" under its "Head") is in `helmet`, else in the bike's colour.
void add_bike_model(Scene& s, GameObject& bike, GameObject* rider, Color colour,
                    const std::filesystem::path& model_file = {}, std::optional<Color> helmet = {});
// The shared material of a bike's paint of `colour`.
[[nodiscard]] MaterialPtr bike_material(Color colour);
void add_car_model(Scene& s, GameObject& car);
// The sun and the sky of a scene.
void add_sun_and_sky(Scene& s);

}  // namespace pc
