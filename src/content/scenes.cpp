#include "content/scenes.hpp"

#include "platform/scene_manager.hpp"

namespace pc {

void register_scenes(SceneManager& scenes) {
    scenes.add(kConsentScene, build_consent_scene);
    scenes.add(kStartScene, build_start_scene);
    scenes.add(kMainMenuScene, build_main_menu_scene);
    scenes.add(kGameplayScene, build_gameplay_scene);
}

} // namespace pc
