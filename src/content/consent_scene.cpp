#include "content/scenes.hpp"

#include "ads/policy_gdrp.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

#include <string>

namespace pc {

namespace {

GameObject& label(Scene& scene, GameObject& parent, std::string name, std::string words, float size, Vec2 at,
                  Vec2 box) {
    GameObject& g = scene.create(std::move(name), &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchored_position = at;
    rt.size_delta = box;
    auto& t = g.add_component<Text>();
    t.text = std::move(words);
    t.font_size = size;
    return g;
}

GameObject& button(Scene& scene, GameObject& parent, std::string name, std::string words, Vec2 at,
                   Color color) {
    GameObject& g = scene.create(name, &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchored_position = at;
    rt.size_delta = {360, 110};
    g.add_component<Image>().color = color;
    g.add_component<Button>();
    label(scene, g, name + "Text", std::move(words), 44, {}, {360, 110});
    return g;
}

}  // namespace

void build_consent_scene(Scene& scene) {
    GameObject& canvas = scene.create("ConsentCanvas");
    canvas.add_component<Canvas>();
    canvas.add_component<RectTransform>().stretch();

    GameObject& popup = scene.create("GDPR_Popup", &canvas);
    auto& popup_rt = popup.add_component<RectTransform>();
    popup_rt.size_delta = {1200, 700};
    popup.add_component<Image>().color = Color{0.12f, 0.14f, 0.18f, 0.96f};
    label(scene, popup, "ConsentTitle", "Your privacy", 64, {0, 250}, {1100, 90});
    label(scene, popup, "ConsentBody",
          "We use your device's advertising data to show you ads that suit you and to keep the "
          "game free. Accept to allow personalised ads, or cancel to see ads that are not "
          "personalised. You are asked only once.",
          36, {0, 60}, {1080, 260});
    GameObject& accept =
        button(scene, popup, "OnUserClickAccept", "ACCEPT", {220, -220}, Color{0.2f, 0.6f, 0.3f, 1});
    GameObject& cancel =
        button(scene, popup, "OnUserClickCancel", "CANCEL", {-220, -220}, Color{0.45f, 0.45f, 0.5f, 1});
    popup.set_active(false);

    GameObject& loading = scene.create("LoadingPanel", &canvas);
    loading.add_component<RectTransform>().stretch();
    loading.add_component<Image>().color = Color::black();
    label(scene, loading, "ConsentLoadingText", "Loading...", 56, {}, {800, 120});
    loading.set_active(false);

    GameObject& holder = scene.create("PolicyGDRP");
    auto& policy = holder.add_component<PolicyGDRP>();
    policy.GDPR_Popup = &popup;
    policy.LoadingPanel = &loading;
    Ref<PolicyGDRP> ref(policy);
    accept.get_component<Button>()->on_click.add("PolicyGDRP.OnUserClickAccept", [ref] {
        if (ref) ref->OnUserClickAccept();
    });
    cancel.get_component<Button>()->on_click.add("PolicyGDRP.OnUserClickCancel", [ref] {
        if (ref) ref->OnUserClickCancel();
    });
}

}  // namespace pc
