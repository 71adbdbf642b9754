/*
 * Builds the scene that asks the player about personalised ads. It creates a popup with two
 * buttons and a loading panel, hands both to a PolicyGDRP component, and routes the button clicks
 * back to that component. All decisions about consent are left to it.
 */
#include "content/scenes.hpp"

#include "ads/policy_gdrp.hpp"
#include "content/ui_builder.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"

namespace pc {

void build_consent_scene(Scene& scene) {
    GameObject& canvas = ui::canvas(scene, "ConsentCanvas");

    GameObject& popup =
        ui::image(scene, canvas, "GDPR_Popup", {0.12f, 0.14f, 0.18f, 0.96f}, {}, {1200, 700}).game_object();
    ui::label(scene, popup, "ConsentTitle", "Your privacy", {0, 250}, {1100, 90}, 64);
    ui::label(scene, popup, "ConsentBody",
              "We use your device's advertising data to show you ads that suit you and to keep the "
              "game free. Accept to allow personalised ads, or cancel to see ads that are not "
              "personalised. You are asked only once.",
              {0, 60}, {1080, 260}, 36);

    GameObject& loading = ui::panel(scene, canvas, "LoadingPanel", Color::black());
    ui::label(scene, loading, "ConsentLoadingText", "Loading...", {}, {800, 120}, 56);

    auto& policy = scene.create("PolicyGDRP").add_component<PolicyGDRP>();
    policy.GDPR_Popup = &popup;
    policy.LoadingPanel = &loading;
    // The click handlers keep a Ref rather than a plain reference and test it on each click, so a
    // click after the component is gone does nothing.
    Ref<PolicyGDRP> ref(policy);
    Button& accept = ui::button(scene, popup, "OnUserClickAccept", "ACCEPT", {220, -220},
                                "PolicyGDRP.OnUserClickAccept", [ref] {
                                    if (ref) ref->OnUserClickAccept();
                                });
    Button& cancel = ui::button(scene, popup, "OnUserClickCancel", "CANCEL", {-220, -220},
                                "PolicyGDRP.OnUserClickCancel", [ref] {
                                    if (ref) ref->OnUserClickCancel();
                                });
    // The result is used without a null check, so ui::button must give its object an Image.
    accept.get_component<Image>()->color = {0.2f, 0.6f, 0.3f, 1};
    cancel.get_component<Image>()->color = {0.45f, 0.45f, 0.5f, 1};
    // Popup and panel both start hidden, after the component has received pointers to them. The
    // buttons are children of the popup and hide with it.
    popup.set_active(false);
    loading.set_active(false);
}

}  // namespace pc
