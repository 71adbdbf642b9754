/*
 * Registers each scene's builder under its name, and supplies the slow city preparation that can
 * run before the gameplay scene is built.
 */
#include "content/scenes.hpp"

#include "content/city/city_map.hpp"
#include "content/city/city_scene.hpp"
#include "content/content_data.hpp"
#include "content/minimap_hud.hpp"
#include "core/scene_names.hpp"
#include "platform/scene_manager.hpp"

#include <functional>
#include <optional>
#include <string>

namespace pc {

void register_scenes(SceneManager& scenes) {
    using namespace scene_names;
    const SceneSlice builders[] = {build_consent_scene, build_start_scene, build_main_menu_scene,
                                   build_gameplay_scene};
    // Builders and names are paired by position. This catches a differing count, not a differing
    // order.
    static_assert(std::size(builders) == std::size(kInBuildOrder));
    for (std::size_t i = 0; i < std::size(builders); ++i)
        scenes.add(std::string(kInBuildOrder[i]), builders[i]);
}

std::function<void()> scene_work_ahead(std::string_view scene) {
    if (scene != scene_names::kGameplay) return {};
    const std::optional<CityPlan>& plan = game_content().city.plan;
    // The closure owns copies of the plan and the map's colours, both read now, so running it
    // later touches neither game content nor theme.
    if (!plan) return {};
    // The map after the meshes: the scene waits on neither, but it needs the meshes more.
    return [plan = *plan, look = minimap_look()] {
        prepare_city(plan);
        prepare_minimap(plan, look);
    };
}

}  // namespace pc
