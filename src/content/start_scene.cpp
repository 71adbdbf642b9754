#include "content/scenes.hpp"

#include "content/content_data.hpp"
#include "content/ui_builder.hpp"
#include "core/load_scene.hpp"
#include "core/load_scene_handler.hpp"
#include "platform/scene.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

#include <ctime>

namespace pc {

// The first screen a player waits on: the title, a progress bar with its percentage, and a tip.
void build_start_scene(Scene& scene) {
    const ThemeContent& theme = ui::theme();
    GameObject& canvas = ui::canvas(scene, "Canvas");
    GameObject& screen = ui::backdrop(scene, canvas, "LoadingScreen");
    ui::title(scene, screen, "Title", ui_text("pellacourt"), {0, 170}, {1400, 200}, theme.display_size * 1.3f)
        .color = theme.colour("accent");
    Image& back =
        ui::decoration(scene, screen, "LoadingBarBack", theme.colour("track"), {0, -130}, {1100, 36});
    back.shape.corner_radius = 18;
    Image& fill =
        ui::decoration(scene, screen, "LoadingFillAmount", theme.colour("accent"), {0, -130}, {1100, 36});
    fill.shape.corner_radius = 18;
    fill.shape.bottom_color = theme.style("primary").bottom;
    fill.fill_method = FillMethod::Horizontal;
    fill.set_fill_amount(0);
    Text& text = ui::title(scene, screen, "LoadingText", "0%", {0, -205}, {400, 80}, theme.heading_size);
    if (!theme.tips.empty()) {
        // A different tip each start, from the wall clock's seconds.
        const auto n = static_cast<std::size_t>(std::time(nullptr)) % theme.tips.size();
        Image& tip = ui::card(scene, screen, "LoadingTipCard", {0, -360}, {1300, 120}, "card");
        tip.raycast_target = false;
        ui::icon(scene, tip.game_object(), "LoadingTipIcon", "star", {-590, 0}, 56, theme.colour("accent"));
        ui::label(scene, tip.game_object(), "LoadingTip", theme.tips[n], {40, 0}, {1140, 110},
                  theme.caption_size)
            .color = theme.colour("muted");
    }

    auto& handler = scene.create("LoadSceneHandler").add_component<LoadSceneHandler>();
    handler.LoadingText = &text;
    handler.LoadingFillAmount = &fill;
    scene.create("LoadScene").add_component<LoadScene>();
}

}  // namespace pc
