#include "content/ad_managers.hpp"

#include "content/content_data.hpp"
#include "content/ui_builder.hpp"

#include "ads/google_admob_manager_script.hpp"
#include "ads/plexa_ads_manager.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/focus_scope.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

#include <functional>
#include <string>
#include <utility>

namespace pc {

namespace {

using Make = std::function<GameObject&(std::string, GameObject*)>;

// Adds a canvas under a manager's root, stretched over its parent. The callers pass different sort
// orders, 90 and 91, so the two overlays do not tie.
GameObject& overlay_canvas(const Make& make, GameObject& parent, int sort_order) {
    GameObject& canvas = make("AdCanvas", &parent);
    canvas.add_component<Canvas>().sort_order = sort_order;
    canvas.add_component<RectTransform>().stretch();
    return canvas;
}

// The video sign at `x` across its parent's middle, `size` units square; it takes no pointer.
void video_sign(const Make& make, GameObject& parent, std::string name, float x, float size, Color colour) {
    GameObject& sign = make(std::move(name), &parent);
    auto& rt = sign.add_component<RectTransform>();
    rt.anchored_position = {x, 0};
    rt.size_delta = {size, size};
    auto& img = sign.add_component<Image>();
    img.icon = "video";
    img.color = colour;
    img.raycast_target = false;
}

// Roots are built inactive so that awake sees the authored fields, also in a running scene.
void build(const Make& make) {
    GameObject& admob = make("GoogleAdmobManager", nullptr);
    admob.set_active(false);
    GameObject& canvas = overlay_canvas(make, admob, 90);
    const ThemeContent& theme = ui::theme();
    GameObject& panel = make("AdLoadingPanel", &canvas);
    panel.add_component<RectTransform>().stretch();
    panel.add_component<Image>().color = Color{0, 0, 0, 0.8f};
    // A card with the video sign while the network fetches the ad.
    GameObject& card = make("AdLoadingCard", &panel);
    card.add_component<RectTransform>().size_delta = {760, 200};
    ui::shape(card.add_component<Image>(), theme.style("panel"));
    video_sign(make, card, "AdLoadingIcon", -270, 96, theme.colour("accent"));
    GameObject& label = make("AdLoadingText", &card);
    auto& label_rt = label.add_component<RectTransform>();
    label_rt.anchored_position = {60, 0};
    label_rt.size_delta = {560, 160};
    auto& text = label.add_component<Text>();
    text.text = "Loading Ad...";
    text.font_size = theme.title_size;
    text.face = FontFace::Display;
    text.best_fit = true;
    text.min_font_size = ui::theme().caption_size;
    panel.set_active(false);

    auto& ads = admob.add_component<GoogleAdmobManagerScript>();
    ads.AdLoadingPanel = &panel;
    ads.bannerID = "pc-banner-bottom";
    ads.interstitialID = "pc-interstitial-phase";
    ads.rewardedID = "pc-rewarded";

    GameObject& plexa = make("PlexaAdsManager", nullptr);
    plexa.set_active(false);
    GameObject& plexa_canvas = overlay_canvas(make, plexa, 91);
    // A toast: a pill over the play with the video sign, off the screen between showings.
    GameObject& not_ready = make("notReadyText", &plexa_canvas);
    not_ready.set_active(false);
    auto& rt = not_ready.add_component<RectTransform>();
    // Clear of the speedometer at the foot of the riding screen and of the bars along its top.
    rt.anchor_min = rt.anchor_max = {0.5f, 0.62f};
    rt.size_delta = {720, 120};
    auto& pill = not_ready.add_component<Image>();
    ui::shape(pill, theme.style("card"), 60);
    pill.raycast_target = false;
    video_sign(make, not_ready, "notReadyIcon", -275, 76, theme.colour("health"));
    auto& not_ready_text = not_ready.add_component<Text>();
    not_ready_text.font_size = theme.title_size;
    not_ready_text.face = FontFace::Display;
    not_ready_text.best_fit = true;
    not_ready_text.min_font_size = theme.caption_size;
    not_ready_text.color = theme.style("card").text;
    // Switched on while the notice shows; Escape then closes the notice first.
    auto& scope = not_ready.add_component<FocusScope>();
    scope.set_enabled(false);
    Ref<Text> shown = not_ready_text;
    scope.on_cancel.add("notReadyText.Close", [shown] {
        if (!shown) return;
        shown->text.clear();
        if (auto* s = shown->get_component<FocusScope>()) s->set_enabled(false);
        shown->game_object().set_active(false);
    });
    plexa.add_component<PlexaAdsManager>().notReadyText = &not_ready_text;

    admob.set_active(true);
    plexa.set_active(true);
}

}  // namespace

void create_ad_managers(Engine& engine) {
    build([&](std::string name, GameObject* parent) -> GameObject& {
        return engine.create(std::move(name), parent);
    });
}

void build_ad_managers(Scene& scene) {
    build([&](std::string name, GameObject* parent) -> GameObject& {
        return scene.create(std::move(name), parent);
    });
}

}  // namespace pc
