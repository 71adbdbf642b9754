/*
 * Requests the main menu from LoadSceneHandler on start; with no handler present it logs an error
 * and loads nothing.
 */
#include "core/load_scene.hpp"

#include "core/load_scene_handler.hpp"
#include "core/scene_names.hpp"
#include "platform/log.hpp"

namespace pc {

void LoadScene::start() {
    if (!LoadSceneHandler::Instance) {
        log_error("LoadScene: no LoadSceneHandler in the scene to load the main menu with");
        return;
    }
    LoadSceneHandler::Instance->LoadSceneName(scene_names::kMainMenu);
}

}  // namespace pc
