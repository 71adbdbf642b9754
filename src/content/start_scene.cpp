#include "content/scenes.hpp"

#include "content/content_data.hpp"
#include "content/ui_builder.hpp"
#include "core/load_scene.hpp"
#include "core/load_scene_handler.hpp"
#include "platform/scene.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace pc {

// The first screen a player waits on: the title, a progress bar with its percentage, and a tip.
void build_start_scene(Scene& scene) {
    const ThemeContent& theme = ui::theme();
    GameObject& canvas = ui::canvas(scene, "Canvas");
    GameObject& screen = ui::backdrop(scene, canvas, "LoadingScreen");
    ui::title(scene, screen, "Title", ui_text("pellacourt"), {0, 170}, {1400, 200}, theme.display_size * 1.3f)
        .color = theme.colour("accent");
    const ui::LoadingBar bar = ui::loading_bar(scene, screen);

    auto& handler = scene.create("LoadSceneHandler").add_component<LoadSceneHandler>();
    handler.LoadingText = &bar.percentage;
    handler.LoadingFillAmount = &bar.fill;
    scene.create("LoadScene").add_component<LoadScene>();
}

}  // namespace pc
