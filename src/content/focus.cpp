#include "content/scenes.hpp"

#include "gameplay/gameplay_manager.hpp"

namespace pc {

void pause_for_focus_loss(Engine&) {
    GameplayManager* gm = GameplayManager::Instance.get();
    if (!gm || !gm->is_active_and_enabled()) return;
    // As the escape key would, but never the other way: a paused game stays paused.
    if (gm->GamePausedPanel && gm->GamePausedPanel->active_self()) return;
    gm->PauseResumeGame(true);
}

}  // namespace pc
