#include "content/ad_managers.hpp"

#include "ads/google_admob_manager_script.hpp"
#include "ads/plexa_ads_manager.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

namespace pc {

namespace {

GameObject& overlay_canvas(Scene& scene, GameObject& parent, int sort_order) {
    GameObject& canvas = scene.create("AdCanvas", &parent);
    canvas.add_component<Canvas>().sort_order = sort_order;
    canvas.add_component<RectTransform>().stretch();
    return canvas;
}

} // namespace

void build_ad_managers(Scene& scene) {
    GameObject& admob = scene.create("GoogleAdmobManager");
    GameObject& canvas = overlay_canvas(scene, admob, 90);
    GameObject& panel = scene.create("AdLoadingPanel", &canvas);
    panel.add_component<RectTransform>().stretch();
    panel.add_component<Image>().color = Color{0, 0, 0, 0.8f};
    GameObject& label = scene.create("AdLoadingText", &panel);
    label.add_component<RectTransform>();
    auto& text = label.add_component<Text>();
    text.text = "Loading Ad...";
    text.font_size = 48;
    panel.set_active(false);

    auto& ads = admob.add_component<GoogleAdmobManagerScript>();
    ads.AdLoadingPanel = &panel;
    ads.bannerID = "pc-banner-bottom";
    ads.interstitialID = "pc-interstitial-phase";
    ads.rewardedID = "pc-rewarded";

    GameObject& plexa = scene.create("PlexaAdsManager");
    GameObject& plexa_canvas = overlay_canvas(scene, plexa, 91);
    GameObject& not_ready = scene.create("notReadyText", &plexa_canvas);
    auto& rt = not_ready.add_component<RectTransform>();
    rt.anchor_min = rt.anchor_max = {0.5f, 0.2f};
    rt.size_delta = {800, 120};
    auto& not_ready_text = not_ready.add_component<Text>();
    not_ready_text.font_size = 56;
    not_ready_text.color = Color{1, 0.3f, 0.2f, 1};
    plexa.add_component<PlexaAdsManager>().notReadyText = &not_ready_text;
}

} // namespace pc
