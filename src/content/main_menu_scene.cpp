#include "content/scenes.hpp"

#include "content/content_data.hpp"
#include "content/game_audio.hpp"
#include "content/models.hpp"
#include "content/operations.hpp"
#include "content/ui_builder.hpp"
#include "crosspromo/qor_handler.hpp"
#include "crosspromo/qor_manager.hpp"
#include "platform/ui/raw_image.hpp"
#include "world/camera_rotate.hpp"
#include "world/rotation_script.hpp"

#include "core/load_scene_handler.hpp"
#include "menu/bike_figures_panel.hpp"
#include "menu/daily_reward_manager.hpp"
#include "menu/helmet_chooser.hpp"
#include "menu/mainmenu_manager.hpp"
#include "menu/profile_level_badge.hpp"
#include "menu/settings_menu.hpp"
#include "menu/vehicle_lock_hander.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/camera.hpp"
#include "platform/control_bindings.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/render_settings.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/focus_scope.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/layout_group.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"

#include <array>
#include <cmath>
#include <string>

namespace pc {

namespace {

// The garage's field of view: a little narrower than the menu's, so the bike fills the view.
constexpr float kGarageFieldOfView = 50;

// Positions in Panels; the objects are named Panels0 to Panels5 after the field.
enum PanelIndex { kMain, kGarage, kSettings, kShop, kLoading, kExit, kPanelCount };

using ui::control;
using ui::decoration;
using ui::label;

// A screen of the menu: it fills the canvas, fades in as it opens, and its face runs from
// `top` to `bottom` so the 3D view behind shows through where the screen has room.
GameObject& panel(Scene& s, GameObject& parent, std::string name, Color top, Color bottom) {
    GameObject& g = s.create(std::move(name), &parent);
    g.add_component<RectTransform>().stretch();
    auto& img = g.add_component<Image>();
    img.color = top;
    if (top.a > 0 || bottom.a > 0) img.shape.bottom_color = bottom;
    g.add_component<CanvasGroup>();
    return g;
}

Color alpha_of(Color c, float a) { return {c.r, c.g, c.b, a}; }

Slider& slider(GameObject& g) {
    auto& sl = g.add_component<Slider>();
    sl.min_value = 0;
    sl.max_value = 1;
    return sl;
}

// A card of the shop: what it grants as an icon and the item's label, and the store's price
// on a bar at its foot ("GoldPackPrice"); without a store the bar is left out.
Button& shop_card(Scene& s, GameObject& shop, const ShopItem& item, const Store* store) {
    const ThemeContent& theme = ui::theme();
    constexpr Vec2 kSize{340, 270};
    Button& b = control(s, shop, item.name, item.label, item.position, item.operation, kSize);
    ui::style(b, "card");
    GameObject& g = b.game_object();
    g.get_component<Image>()->shape.corner_radius = theme.corner_radius;
    if (GameObject* c = g.find_child("Caption")) {
        auto* rt = c->get_component<RectTransform>();
        rt->anchored_position = {0, -10};
        rt->size_delta = {kSize.x - 30, 60};
        auto* t = c->get_component<Text>();
        t->font_size = theme.heading_size;
        t->best_fit = true;
        t->min_font_size = 28;
    }
    const std::string_view grant = std::string_view(item.operation).substr(item.operation.find('.') + 1);
    const char* icon = grant == "RemoveAds"        ? "video"
                       : grant == "UnlockAllBikes" ? "lock"
                       : grant == "SpecialOffer"   ? "gift"
                                                   : "cash";
    ui::icon(s, g, "ShopIcon", icon, {0, 72}, 96,
             std::string_view(icon) == "cash" ? theme.colour("cash") : theme.colour("accent"));
    const std::string price = store ? store->price(MainmenuManager::product_for(grant)) : std::string();
    if (!price.empty()) {
        Image& bar = decoration(s, g, "PriceBar", Color::white(), {0, -88}, {kSize.x - 40, 64});
        ui::shape(bar, theme.style("primary"), 32, false);
        ui::title(s, g, item.name + "Price", price, {0, -88}, {kSize.x - 60, 60}, theme.heading_size).color =
            theme.style("primary").text;
    }
    return b;
}

// The settings screen: three columns of a caption and a button that steps the setting and
// shows its value on its own caption. `settings` already holds the layout's controls.
void wire_settings(GameObject& settings, SettingsMenu& sm, MainmenuManager& menu) {
    auto value = [&](std::string_view control) {
        return Ref<Text>(ui::part<Text>(settings, std::string(control) + "/Caption"));
    };
    sm.ControlsPageText = value("NextControlsPage");
    for (auto [control, field] : {std::pair{"NextWindowMode", &SettingsMenu::WindowModeText},
                                  {"NextResolution", &SettingsMenu::ResolutionText},
                                  {"ToggleVsync", &SettingsMenu::VsyncText},
                                  {"NextFrameCap", &SettingsMenu::FrameCapText},
                                  {"NextQuality", &SettingsMenu::QualityText},
                                  {"ToggleUnits", &SettingsMenu::UnitsText},
                                  {"NextCameraDistance", &SettingsMenu::CameraDistanceText},
                                  {"NextCameraFov", &SettingsMenu::CameraFovText},
                                  {"ToggleRumble", &SettingsMenu::RumbleText},
                                  {"NextTouchControls", &SettingsMenu::TouchControlsText},
                                  {"NextSafeArea", &SettingsMenu::SafeAreaText},
                                  {"ToggleTiltSteering", &SettingsMenu::TiltSteeringText},
                                  {"CalibrateTilt", &SettingsMenu::CalibrateTiltText}})
        sm.*field = value(control);
    // The controls column's heading switches it between the riding and the menu actions.
    sm.RidingControls = ui::part(settings, "RidingControls");
    sm.MenuControls = ui::part(settings, "MenuControls");
    for (std::size_t i = 0; i < sm.BindingText.size(); ++i) {
        const bool menu_action = i >= ControlBindings::kFirstMenuAction;
        sm.BindingText[i] =
            value((menu_action ? "MenuControls/Rebind" : "RidingControls/Rebind") + std::to_string(i));
    }

    Ref<MainmenuManager> m = menu;  // the sliders pass their value on
    if (auto* music = ui::part(settings, "MusicSlider")) {
        menu.MusicSlider = slider(*music);
        menu.MusicSlider->on_value_changed.add("MainmenuManager.UpdateMusicVolume", [m](float v) {
            if (m) m->UpdateMusicVolume(v);
        });
    }
    if (auto* effects = ui::part(settings, "SFXSlider")) {
        menu.SFXSlider = slider(*effects);
        menu.SFXSlider->on_value_changed.add("MainmenuManager.UpdateSFXVolume", [m](float v) {
            if (m) m->UpdateSFXVolume(v);
        });
    }
}

// A day's badge: a rounded square of its colour, edges smoothed over a pixel.
TexturePtr badge_texture(Color c) {
    constexpr int kSide = 64;
    constexpr float kRadius = 16, kHalf = kSide * 0.5f;
    auto t = std::make_shared<Texture>();
    t->width = t->height = kSide;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float qx =
                std::max(std::abs(static_cast<float>(x) + 0.5f - kHalf) - (kHalf - kRadius), 0.0f);
            const float qy =
                std::max(std::abs(static_cast<float>(y) + 0.5f - kHalf) - (kHalf - kRadius), 0.0f);
            const float inside = std::clamp(kRadius + 0.5f - std::sqrt(qx * qx + qy * qy), 0.0f, 1.0f);
            for (float v : {c.r, c.g, c.b, c.a * inside})
                t->rgba.push_back(static_cast<std::uint8_t>(v * 255));
        }
    return t;
}

// The day item: a button on the root; children 3 to 6 are caption, amount, status, picture.
ObjectTemplate day_item_template() {
    return ObjectTemplate("DailyRewardItem", [](GameObject& root) {
        auto& rt = root.add_component<RectTransform>();
        rt.size_delta = {220, 300};
        ui::shape(root.add_component<Image>(), ui::theme().style("card"));
        root.add_component<Button>();
        ui::LayoutBuilder(root.scene(), game_content().menu_layout).build("DailyRewardItem", root);
    });
}

// Two banner views of the maker's other games: on the main panel from the main list, or on
// the panel of the way out from the backscreen list.
void wire_banner_views(GameObject& panel, bool backscreen) {
    for (int i = 0; i < 2; ++i) {
        GameObject* g = ui::part(panel, (backscreen ? "QOR_HandlerBack" : "QOR_Handler") + std::to_string(i));
        if (!g) continue;
        auto& picture = g->add_component<RawImage>();
        auto& view = g->add_component<QOR_Handler>();
        view.bannerID = i + 1;  // banners count from 1
        view.backscreen_ad = backscreen;
        view.TextureQor = picture;
    }
}

// The card of the bike on show: name, class and its four bars, left of the turntable.
void wire_bike_figures(GameObject& garage, VehicleLockHander& lock, const std::vector<BikeContent>& bikes) {
    GameObject* card = ui::part(garage, "BikeFigures");
    if (!card) return;
    auto& panel = card->add_component<BikeFiguresPanel>();
    panel.garage = lock;
    for (const BikeContent& b : bikes) panel.cards.push_back(bike_card(b.name, b.bike_class, b.tuning));
    panel.NameText = ui::part<Text>(*card, "BikeNameText");
    panel.ClassText = ui::part<Text>(*card, "BikeClassText");
    for (std::size_t i = 0; i < 4; ++i) panel.Bars[i] = ui::part<Image>(*card, "Bar" + std::to_string(i));
}

// A dark studio round the turntable: a charcoal stand on a ring of the accent colour, a floor
// that fades into a night sky, and a warm key light, so the bike's paint is what catches the eye.
void build_showroom(Scene& s, GameObject& env) {
    static const MaterialPtr stand = make_material("showroom_stand", {0.2f, 0.21f, 0.25f, 1});
    static const MaterialPtr ring = make_material("showroom_ring", {0.95f, 0.55f, 0.1f, 1});
    static const MaterialPtr floor = make_material("showroom_floor", {0.08f, 0.1f, 0.16f, 1});
    add_visual(s, env, {0, -0.05f, 0}, {6, 0.1f, 6}, stand, true);
    add_visual(s, env, {0, -0.07f, 0}, {6.24f, 0.08f, 6.24f}, ring, true);
    add_visual(s, env, {0, -0.16f, 0}, {400, 0.1f, 400}, floor);
    add_sun_and_sky(s);
    if (GameObject* settings = s.find("RenderSettings"))
        if (auto* look = settings->get_component<RenderSettings>()) {
            look->sky_top = {0.03f, 0.05f, 0.1f, 1};
            look->sky_horizon = {0.08f, 0.1f, 0.16f, 1};
            look->ambient = {0.34f, 0.36f, 0.44f, 1};
            look->fog_color = look->sky_horizon;
            look->fog_start = 0.1f;
        }
}

void build_garage(Scene& s, GameObject& garage, GameObject& env, VehicleLockHander& lock,
                  const std::vector<BikeContent>& bikes, const std::vector<Color>& helmets) {
    // The bikes stand on a turntable that turns slowly while nobody drags it.
    GameObject& stand = s.create("GarageTurntable", &env);
    auto& turn = stand.add_component<RotationScript>();
    turn.vehicleRoot = stand;
    turn.FieldOfView = kGarageFieldOfView;
    auto& chooser = stand.add_component<HelmetChooser>();
    for (const Color& c : helmets) chooser.paints.push_back(bike_material(c));
    for (std::size_t i = 0; i < bikes.size(); ++i) {
        GameObject& model = s.create("VehicleObject" + std::to_string(i), &stand);
        // A model file stands on its wheels 0.66 m below its origin, as the ridden bike does.
        model.transform().set_local_position({0, bikes[i].model_file.empty() ? 0.5f : 0.66f, 0});
        model.transform().set_local_rotation(Quat::euler(0, 60, 0));
        GameObject& rider = s.create("GarageRider" + std::to_string(i), &model);
        add_bike_model(s, model, &rider, bikes[i].colour, bikes[i].model_file);
        if (GameObject* shell = rider.find_child("Torso/Head/Helmet"))
            chooser.helmets.push_back(
                {*shell->get_component<MeshRenderer>(), bike_material(bikes[i].colour)});
        model.set_active(false);
        lock.AllVehicles.push_back(
            {model, bikes[i].price, !bikes[i].owned, bikes[i].unlock_videos > 0, bikes[i].unlock_videos});
    }
    wire_bike_figures(garage, lock, bikes);
    // Without helmets to offer there is nothing to choose.
    if (GameObject* helmet = ui::part(garage, "HelmetButton"); helmet && helmets.empty())
        helmet->set_active(false);
    lock.CurrentBikeNumberText = ui::part<Text>(garage, "CurrentBikeNumberText");
    lock.PlayButton = ui::part(garage, "PlayButton");
    lock.UnlockPanel = ui::part(garage, "UnlockPanel");
    lock.VehiclePriceText = ui::part<Text>(garage, "UnlockPanel/VehiclePriceText");
    lock.WatchAdsToUnlock = ui::part(garage, "WatchAdsToUnlock");
    lock.WatchAdsToUnlockTextContainer = ui::part(garage, "WatchAdsToUnlockTextContainer");
    lock.WatchAdsToUnlockText = ui::part<Text>(garage, "WatchAdsToUnlockTextContainer/WatchAdsToUnlockText");
    lock.TotalWatchAds = ui::part<Text>(garage, "WatchAdsToUnlockTextContainer/TotalWatchAds");
    lock.NotEnoughCashText = ui::part(garage, "NotEnoughCashText");
}

void wire_daily_reward(Scene& s, GameObject& main_panel, Daily_Reward_Manager& chest,
                       const GameContent& content) {
    if (GameObject* p = s.find("DailyRewardPanel")) {
        chest.DailyRewardPanel = p;
        p->add_component<FocusScope>().on_cancel.add(
            "Daily_Reward_Manager.CloseDailyReward",
            bind_operation(s, "Daily_Reward_Manager.CloseDailyReward"));
        if (GameObject* row = ui::part(*p, "DailyRewardContainer")) {
            auto& layout = row->add_component<LayoutGroup>();
            layout.spacing = 18;
            layout.padding_left = layout.padding_right = 20;
            chest.DailyRewardContainer = row;
        }
    }
    chest.DailyRewardTemplate = day_item_template();
    chest.mainTimer = ui::part<Text>(main_panel, "mainTimer");
    const GameAudio& audio = game_audio();
    chest.buttonClickSound = audio.click;
    for (std::size_t i = 0; i < content.reward_days.size(); ++i) {
        DailyRewardInfo day;
        day.DayInfo = "Day " + std::to_string(i + 1);
        day.RewardAmount = content.reward_days[i].amount;
        day.RewardImage = badge_texture(content.reward_days[i].icon);
        day.RewardCollectAudioClip = audio.chest_collect;
        chest.TotalReward.push_back(std::move(day));
    }
    chest.msToWait = content.reward_wait_hours * 60 * 60 * 1000;
}

}  // namespace

void build_main_menu_scene(Scene& s) {
    const GameContent& content = game_content();
    GameObject& cam = s.create("Main Camera");
    cam.set_tag("MainCamera");
    cam.add_component<Camera>();
    cam.transform().set_local_position({0, 1.5f, -4.2f});
    cam.transform().look_at({0, 0.4f, 0});
    // Behind the menu the camera orbits the stand by itself once nobody drags it.
    GameObject& focus = s.create("CameraTarget");
    focus.transform().set_position({0, 0.4f, 0});
    auto& orbit = cam.add_component<CameraRotate>();
    orbit.targetObject = focus;
    orbit.averageDistance = 6;
    orbit.minDistance = 2.5f;
    orbit.maxDistance = 8;
    orbit.yDeg = 22;

    GameObject& env = s.create("Envirnment");
    env.set_active(false);
    env.set_ready_while_hidden(true);
    build_showroom(s, env);

    GameObject& menu_obj = s.create("MainmenuManager");
    auto& menu = menu_obj.add_component<MainmenuManager>();
    auto& lock = s.create("VehicleLockHander").add_component<VehicleLockHander>();
    GameObject& chest_obj = s.create("Daily_Reward_Manager");
    chest_obj.add_component<AudioSource>().output = game_audio().sfx_mixer;
    auto& chest = chest_obj.add_component<Daily_Reward_Manager>();
    auto& loader = s.create("LoadSceneHandler").add_component<LoadSceneHandler>();

    GameObject& canvas = s.create("Canvas");
    canvas.add_component<Canvas>();
    canvas.add_component<RectTransform>().stretch();
    GameObject& panels = s.create("PanelRoot", &canvas);
    panels.add_component<RectTransform>().stretch();

    // The main screen and the garage keep the 3D view behind them; the others cover it.
    const ThemeContent& theme = ui::theme();
    const ThemeStyle& back = theme.style("backdrop");
    auto backed = [&](GameObject& parent, const char* name) -> GameObject& {
        const auto& backdrops = content.menu_layout.backdrops;
        const auto it = backdrops.find(name);
        const std::array<float, 2> a = it != backdrops.end() ? it->second : std::array<float, 2>{1, 1};
        return panel(s, parent, name, alpha_of(back.top, a[0]), alpha_of(back.bottom, a[1]));
    };
    constexpr std::array<const char*, kPanelCount> kPanels{"Panels0", "Panels1", "Panels2",
                                                           "Panels3", "Panels4", "Panels5"};
    std::array<GameObject*, kPanelCount> p{};
    for (int i = 0; i < kPanelCount; ++i) {
        p[i] = &backed(panels, kPanels[i]);
        p[i]->set_active(i == kMain);
        menu.Panels.push_back(*p[i]);
    }
    menu.Envirnment = env;
    menu.LoadingScreenIndex = kLoading;
    // Over the other screens, the daily reward.
    GameObject& rewards = backed(canvas, "DailyRewardPanel");
    rewards.set_active(false);

    // The screens' controls come from the layout; what follows wires the managers to them.
    ui::LayoutBuilder layout(s, content.menu_layout);
    // The settings' own object stands first on its screen, before the rows it fills in.
    auto& settings_menu = s.create("SettingsMenu", p[kSettings]).add_component<SettingsMenu>();
    for (int i = 0; i < kPanelCount; ++i) layout.build(kPanels[i], *p[i]);
    layout.build("DailyRewardPanel", rewards);

    GameObject& main = *p[kMain];
    if (auto* version = ui::part<Text>(main, "VersionText")) version->text = "v" PELLACOURT_VERSION;
    // The two main screens rotate to the next game at every rebuild of the list.
    auto& promo = s.create("QOR_Manager").add_component<QOR_Manager>();
    promo.isAd1 = promo.isAd2 = true;
    wire_banner_views(main, false);
    wire_banner_views(*p[kExit], true);
    for (auto [screen, name] : {std::pair{kMain, "CashText0"}, {kGarage, "CashText1"}, {kShop, "CashText2"}})
        menu.CashText.push_back(ui::part<Text>(*p[screen], name));
    // Under the cash: the career's level, its tier and the next level's fill.
    auto& badge = main.add_component<ProfileLevelBadge>();
    for (const CareerTier& t : content.tiers) badge.Tiers.push_back({t.name, t.level});
    badge.Caption = ui_text("level");
    badge.LevelText = ui::part<Text>(main, "ProfileLevelText");
    badge.LevelFill = ui::part<Image>(main, "ProfileLevelFill");

    build_garage(s, *p[kGarage], env, lock, content.bikes, content.helmets);
    wire_settings(*p[kSettings], settings_menu, menu);

    GameObject& shop = *p[kShop];
    const Store* store = s.engine().service<Store>();
    for (const ShopItem& item : content.shop) {
        Button& b = shop_card(s, shop, item, store);
        // Bought once, "remove ads" hides its buttons.
        if (item.operation == "MainmenuManager.RemoveAds") menu.RemoveAdsButtons.push_back(b.game_object());
    }

    const ui::LoadingBar bar = ui::loading_bar(s, *p[kLoading]);
    loader.LoadingText = bar.percentage;
    loader.LoadingFillAmount = bar.fill;

    // The keys and the pad move the focus within the panel on show; the daily reward over it
    // takes the focus, and Escape closes it, first.
    for (GameObject* panel_obj : p) panel_obj->add_component<FocusScope>();
    wire_daily_reward(s, main, chest, content);
    layout.bind();
    if (!content.complete()) {
        // The game runs on with what was sound, and says so.
        label(s, canvas, "ContentMissingText", "CONTENT MISSING", {0, -470}, {900, 70}, 34).color = {1, 0.4f,
                                                                                                     0.3f, 1};
    }
}

}  // namespace pc
