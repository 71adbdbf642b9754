#include "backends/simulated_ads/ad_card_presenter.hpp"
#include "backends/simulated_store/simulated_store.hpp"
#include "content/scenes.hpp"
#include "core/scene_names.hpp"

#include "backends/bullet/bullet_physics.hpp"
#include "backends/headless/null_audio.hpp"
#include "content/ad_managers.hpp"
#include "content/game_audio.hpp"
#include "core/user_profile_manager.hpp"
#include "gameplay/gameplay_manager.hpp"
#include "menu/mainmenu_manager.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "platform/ui/ui_layout.hpp"
#include "support/menu_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace pc::test {
namespace {

constexpr float kSmallest = 24;  // canvas units of the 1080-unit-high reference screen
constexpr float kContrast = 4.5f;

// The colour an image shows at screen height `y`: its gradient runs from `color` at the top
// edge to the shape's bottom colour.
Color face_at(const Image& img, const UiNode& n, float y) {
    if (!img.shape.bottom_color) return img.color;
    const float t = n.rect.h > 0 ? std::clamp((n.rect.y + n.rect.h - y) / n.rect.h, 0.0f, 1.0f) : 0;
    const Color b = *img.shape.bottom_color;
    const Color& a = img.color;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Every shown text of the engine's UI at 1920 x 1080: large enough, and, where the UI's own
// faces lie under it (rather than the 3D view), at 4.5:1 against what they blend to. Returns
// how many texts were checked against a face.
int expect_readable(const Engine& engine, const std::string& where) {
    const std::vector<UiNode> nodes = layout_ui(engine, 1920, 1080);
    int on_faces = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Text* t = nodes[i].object->get_component<Text>();
        if (!t || !t->is_active_and_enabled()) continue;
        const std::string name = where + ": " + nodes[i].object->name();
        EXPECT_GE(t->font_size, kSmallest) << name;
        if (t->best_fit) {
            EXPECT_GE(t->min_font_size, kSmallest) << name << " shrinks to fit";
        }
        // The faces drawn before it (its own included) that cover its centre, blended in order.
        const Vec2 c = nodes[i].center();
        Color under{0, 0, 0, 0};
        for (std::size_t j = 0; j <= i; ++j) {
            const Image* img = nodes[j].object->get_component<Image>();
            if (!img || !img->is_active_and_enabled() || !img->icon.empty() || img->sprite ||
                img->fill_method != FillMethod::None || !nodes[j].contains(c))
                continue;
            Color f = face_at(*img, nodes[j], c.y);
            const float a = f.a * nodes[j].alpha;
            under = {f.r * a + under.r * (1 - a), f.g * a + under.g * (1 - a), f.b * a + under.b * (1 - a),
                     a + under.a * (1 - a)};
        }
        if (under.a < 0.9f) continue;  // over the 3D view
        ++on_faces;
        EXPECT_GE(contrast_ratio(t->color, {under.r / under.a, under.g / under.a, under.b / under.a, 1}),
                  kContrast)
            << name;
    }
    return on_faces;
}

// Shows `panel` alone among `panels`, fully faded in.
void show_only(const std::vector<Ref<GameObject>>& panels, GameObject& panel) {
    for (const Ref<GameObject>& p : panels)
        if (GameObject* g = p.get()) g->set_active(g == &panel);
    if (auto* group = panel.get_component<CanvasGroup>()) group->set_alpha(1);
}

TEST(Readability, EveryScreenOfTheMenuAndTheConsent) {
    MenuWorld mw;
    TestWorld& w = mw.w;
    register_scenes(w.engine.scenes());
    w.engine.scenes().load(scene_names::kConsent);
    w.step(2);
    EXPECT_GT(expect_readable(w.engine, "consent"), 0);

    w.engine.scenes().load(scene_names::kMainMenu);
    w.step(2);
    MainmenuManager* menu = MainmenuManager::Instance.get();
    ASSERT_NE(menu, nullptr);
    const std::vector<Ref<GameObject>> panels = menu->Panels;
    for (const Ref<GameObject>& p : panels) {
        show_only(panels, *p);
        EXPECT_GT(expect_readable(w.engine, p->name()), 0) << p->name() << " shows no text on a face";
    }
}

TEST(Readability, TheSimulatedStoresCardAndASampleAdCard) {
    TestWorld w;
    SimulatedStore store(w.engine, {.latency_seconds = 0});
    ASSERT_TRUE(store.purchase("cash_gold", [](Store::Outcome) {}));
    w.step(1);
    EXPECT_GT(expect_readable(w.engine, "purchase card"), 0);
    ASSERT_TRUE(w.press("PurchaseCancel"));
    AdCardPresenter cards(w.engine);
    ASSERT_TRUE(cards.present({.title = "Rewarded video", .seconds = 5, .skippable = true}));
    w.step(1);
    EXPECT_GT(expect_readable(w.engine, "ad card"), 0);
}

TEST(Readability, EveryPanelOfTheRide) {
    NullAudio audio;
    TestWorld w;
    w.engine.set_service<Audio>(&audio);
    w.engine.add_system(audio);
    auto physics = std::make_unique<BulletPhysics>(w.engine);
    w.spawn("UserProfileManager").add_component<UserProfileManager>();
    create_sound_manager(w.engine);
    register_scenes(w.engine.scenes());
    w.engine.scenes().load(scene_names::kGameplay);
    w.step(2);
    GameplayManager* gm = GameplayManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    expect_readable(w.engine, "riding");
    const std::vector<Ref<GameObject>> panels{gm->MissionInfoPanel, gm->MissionCompletePanel,
                                              gm->MissionFailedPanel, gm->GamePausedPanel, gm->FuelPanel};
    for (const Ref<GameObject>& p : panels) {
        show_only(panels, *p);
        EXPECT_GT(expect_readable(w.engine, p->name()), 0) << p->name() << " shows no text on a face";
    }
    for (const Ref<GameObject>& p : panels) p->set_active(false);
    // The ad managers' notice of an ad on its way, over the ride.
    create_ad_managers(w.engine);
    w.step(1);
    GameObject* loading = w.find("AdLoadingPanel");
    ASSERT_NE(loading, nullptr);
    loading->set_active(true);
    EXPECT_GT(expect_readable(w.engine, "ad loading"), 0);
    physics.reset();
    w.engine.remove_system(audio);
}

}  // namespace
}  // namespace pc::test
