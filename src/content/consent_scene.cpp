#include "content/scenes.hpp"

#include "ads/policy_gdrp.hpp"
#include "content/content_data.hpp"
#include "content/ui_builder.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace pc {

void build_consent_scene(Scene& scene) {
    GameObject& canvas = ui::canvas(scene, "ConsentCanvas");
    ui::backdrop(scene, canvas, "ConsentBackdrop").get_component<Image>()->raycast_target = false;
    const ThemeContent& theme = ui::theme();

    GameObject& popup = ui::card(scene, canvas, "GDPR_Popup", {}, {1200, 700}).game_object();
    ui::title(scene, popup, "ConsentTitle", "Your privacy", {0, 250}, {1100, 100}, theme.title_size);
    ui::label(scene, popup, "ConsentBody",
              "We use your device's advertising data to show you ads that suit you and to keep the "
              "game free. Accept to allow personalised ads, or cancel to see ads that are not "
              "personalised. You are asked only once.",
              {0, 50}, {1040, 260}, 36)
        .color = theme.colour("text");

    GameObject& loading = ui::backdrop(scene, canvas, "LoadingPanel");
    ui::title(scene, loading, "ConsentLoadingText", "Loading...", {}, {800, 120}, theme.title_size);

    auto& policy = scene.create("PolicyGDRP").add_component<PolicyGDRP>();
    policy.GDPR_Popup = &popup;
    policy.LoadingPanel = &loading;
    Ref<PolicyGDRP> ref(policy);
    Button& accept = ui::button(scene, popup, "OnUserClickAccept", "ACCEPT", {220, -220},
                                "PolicyGDRP.OnUserClickAccept", [ref] {
                                    if (ref) ref->OnUserClickAccept();
                                });
    Button& cancel = ui::button(scene, popup, "OnUserClickCancel", "CANCEL", {-220, -220},
                                "PolicyGDRP.OnUserClickCancel", [ref] {
                                    if (ref) ref->OnUserClickCancel();
                                });
    ui::style(accept, "confirm");
    ui::style(cancel, "secondary");
    popup.set_active(false);
    loading.set_active(false);
}

}  // namespace pc
