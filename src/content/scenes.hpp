#pragma once

#include <functional>
#include <string_view>

namespace pc {

class Scene;
class SceneManager;

// Registers the four scenes in their build order (core/scene_names.hpp).
void register_scenes(SceneManager& scenes);
// What of `scene`'s build can run on a worker while the window opens, read from the content
// here and now (empty: nothing).
[[nodiscard]] std::function<void()> scene_work_ahead(std::string_view scene);

// Each scene's builder lives in a file of its own.
void build_consent_scene(Scene& scene);
void build_start_scene(Scene& scene);
void build_main_menu_scene(Scene& scene);
void build_gameplay_scene(Scene& scene);

}  // namespace pc

namespace pc {

class Engine;

// Creates the managers that live for the whole run (profile, sound, ads) in the current
// scene; they keep themselves alive across loads.
void create_core_services(Engine& engine);

// The window lost focus or was minimised: a game in play pauses, as the escape key would.
void pause_for_focus_loss(Engine& engine);

}  // namespace pc
