/*
 * Builds the loading screen, then the two components that drive it. LoadScene asks
 * LoadSceneHandler for the main menu, and the handler reports progress through the label and bar
 * wired to it here.
 */
#include "content/scenes.hpp"

#include "content/ui_builder.hpp"
#include "core/load_scene.hpp"
#include "core/load_scene_handler.hpp"
#include "platform/scene.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace pc {

void build_start_scene(Scene& scene) {
    GameObject& canvas = ui::canvas(scene, "Canvas");
    GameObject& screen = ui::panel(scene, canvas, "LoadingScreen", {0.08f, 0.09f, 0.12f, 1});
    ui::label(scene, screen, "Title", "PELLACOURT", {0, 200}, {1400, 200}, 120);
    ui::decoration(scene, screen, "LoadingBarBack", {0.2f, 0.2f, 0.22f, 1}, {0, -200}, {1200, 40});
    // Has the backdrop's position and size, so a fill amount of 0.5 covers 600 of its 1200 units.
    Image& fill =
        ui::decoration(scene, screen, "LoadingFillAmount", {0.95f, 0.55f, 0.1f, 1}, {0, -200}, {1200, 40});
    fill.fill_method = FillMethod::Horizontal;
    fill.set_fill_amount(0);
    Text& text = ui::label(scene, screen, "LoadingText", "0%", {0, -280}, {400, 80}, 48);

    auto& handler = scene.create("LoadSceneHandler").add_component<LoadSceneHandler>();
    handler.LoadingText = &text;
    handler.LoadingFillAmount = &fill;
    // LoadScene::start() reaches the handler through LoadSceneHandler::Instance, so the scene
    // needs both objects.
    scene.create("LoadScene").add_component<LoadScene>();
}

}  // namespace pc
