/*
 * Runs a scene load as a routine that updates the label and bar once a frame and holds back
 * activation until the load is nearly done.
 */
#include "core/load_scene_handler.hpp"

#include "core/percentage_label.hpp"
#include "platform/engine.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace pc {

void LoadSceneHandler::awake() { Instance = this; }

void LoadSceneHandler::LoadSceneName(std::string_view _SceneName) {
    // Copied because the routine reads the name a frame later, when the caller's view may no
    // longer be valid.
    SceneName = _SceneName;
    LoadScene();
}

void LoadSceneHandler::LoadScene() { start_routine(loading()); }

Routine LoadSceneHandler::loading() {
    co_await next_frame();
    auto load = engine().scenes().load_async(SceneName);
    // An unknown name was logged by the scene manager; there is nothing to show.
    if (!load) co_return;
    load->allow_scene_activation = false;
    while (!load->is_done()) {
        float p = load->progress();
        if (LoadingText) LoadingText->text = percentage_label(p);
        if (LoadingFillAmount) LoadingFillAmount->set_fill_amount(p);
        // At 0.9 the label jumps to 100% and the new scene may activate; the bar still shows p.
        if (p >= 0.9f) {
            if (LoadingText) LoadingText->text = "100%";
            load->allow_scene_activation = true;
        }
        co_await next_frame();
    }
}

}  // namespace pc
