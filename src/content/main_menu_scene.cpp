#include "content/scenes.hpp"

#include "content/content_data.hpp"
#include "content/game_audio.hpp"
#include "content/models.hpp"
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
#include "menu/settings_menu.hpp"
#include "menu/vehicle_lock_hander.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/camera.hpp"
#include "platform/control_bindings.hpp"
#include "platform/game_object.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/scene.hpp"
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
#include <functional>
#include <string>

namespace pc {

namespace {

// The garage's field of view: a little narrower than the menu's, so the bike fills the view.
constexpr float kGarageFieldOfView = 50;

// Positions in Panels; the objects are named Panels0 to Panels5 after the field.
enum PanelIndex { kMain, kGarage, kSettings, kShop, kLoading, kExit, kPanelCount };

using ui::control;
using ui::decoration;
using ui::element;
using ui::image;
using ui::label;

GameObject& panel(Scene& s, GameObject& parent, std::string name, Color color) {
    GameObject& g = s.create(std::move(name), &parent);
    g.add_component<RectTransform>().stretch();
    g.add_component<Image>().color = color;
    g.add_component<CanvasGroup>();
    return g;
}

Slider& slider(Scene& s, GameObject& parent, std::string name, Vec2 pos, Vec2 size = {700, 50}) {
    auto& sl = element(s, parent, std::move(name), pos, size).add_component<Slider>();
    sl.min_value = 0;
    sl.max_value = 1;
    return sl;
}

// Three columns of a caption and a button that steps the setting and shows its value.
void build_settings(Scene& s, GameObject& settings, MainmenuManager& menu) {
    GameObject& holder = s.create("SettingsMenu", &settings);
    auto& sm = holder.add_component<SettingsMenu>();
    constexpr float kColumn[] = {-620, 0, 620};
    constexpr float kTop = 330, kRow = 90;
    auto row_y = [&](int row) { return kTop - kRow * static_cast<float>(row); };
    for (int c = 0; c < 2; ++c) {
        static constexpr const char* kHeads[] = {"settings_display", "settings_riding"};
        label(s, settings, std::string("SettingsHeading") + std::to_string(c), ui_text(kHeads[c]),
              {kColumn[c], 430}, {560, 70}, 40);
    }
    // The controls column's heading switches it between the riding and the menu actions.
    GameObject* parent = &settings;
    auto row = [&](int column, int r, const std::string& name, const std::string& caption_key,
                   const std::string& op, std::optional<int> argument = std::nullopt) {
        const float x = kColumn[column], y = row_y(r);
        label(s, *parent, name + "Label", ui_text(caption_key), {x - 140, y}, {260, 70}, 28).alignment =
            TextAlign::Left;
        Button& b = control(s, *parent, name, "", {x + 150, y}, "SettingsMenu." + op, {290, 70}, argument);
        Text* caption = b.game_object().find_child("Caption")->get_component<Text>();
        caption->font_size = 28;
        return Ref<Text>(*caption);
    };
    Button& page = control(s, settings, "NextControlsPage", "", {kColumn[2], 430},
                           "SettingsMenu.NextControlsPage", {440, 70});
    sm.ControlsPageText = *page.game_object().find_child("Caption")->get_component<Text>();
    sm.WindowModeText = row(0, 0, "NextWindowMode", "window_mode", "NextWindowMode");
    sm.ResolutionText = row(0, 1, "NextResolution", "resolution", "NextResolution");
    sm.VsyncText = row(0, 2, "ToggleVsync", "vsync", "ToggleVsync");
    sm.FrameCapText = row(0, 3, "NextFrameCap", "frame_cap", "NextFrameCap");
    sm.QualityText = row(0, 4, "NextQuality", "quality", "NextQuality");
    sm.UnitsText = row(1, 0, "ToggleUnits", "units", "ToggleUnits");
    sm.CameraDistanceText = row(1, 1, "NextCameraDistance", "camera_distance", "NextCameraDistance");
    sm.CameraFovText = row(1, 2, "NextCameraFov", "field_of_view", "NextCameraFov");
    sm.RumbleText = row(1, 3, "ToggleRumble", "rumble", "ToggleRumble");
    sm.TouchControlsText = row(1, 6, "NextTouchControls", "touch_controls", "NextTouchControls");
    sm.SafeAreaText = row(0, 5, "NextSafeArea", "safe_area", "NextSafeArea");
    sm.TiltSteeringText = row(0, 6, "ToggleTiltSteering", "tilt_steering", "ToggleTiltSteering");
    sm.CalibrateTiltText = row(0, 7, "CalibrateTilt", "tilt_centre", "CalibrateTilt");
    static constexpr const char* kActionKeys[] = {"throttle",   "brake",        "steer_left", "steer_right",
                                                  "shift",      "menu_up",      "menu_down",  "menu_left",
                                                  "menu_right", "menu_confirm", "menu_back"};
    GameObject& riding = s.create("RidingControls", &settings);
    riding.add_component<RectTransform>().stretch();
    GameObject& menus = s.create("MenuControls", &settings);
    menus.add_component<RectTransform>().stretch();
    menus.set_active(false);
    sm.RidingControls = riding;
    sm.MenuControls = menus;
    for (int i = 0; i < 11; ++i) {
        const bool menu_action = i >= static_cast<int>(ControlBindings::kFirstMenuAction);
        parent = menu_action ? &menus : &riding;
        const int r = menu_action ? i - static_cast<int>(ControlBindings::kFirstMenuAction) : i;
        sm.BindingText[static_cast<std::size_t>(i)] =
            row(2, r, "Rebind" + std::to_string(i), kActionKeys[i], "Rebind", i);
    }
    parent = &settings;
    row(2, 6, "ResetControls", "reset_controls", "ResetControls")->text = ui_text("reset");

    Ref<MainmenuManager> m = menu;  // the sliders pass their value on
    label(s, settings, "MusicLabel", ui_text("music"), {kColumn[1] - 140, row_y(4)}, {260, 70}, 28)
        .alignment = TextAlign::Left;
    menu.MusicSlider = slider(s, settings, "MusicSlider", {kColumn[1] + 150, row_y(4)}, {290, 40});
    menu.MusicSlider->on_value_changed.add("MainmenuManager.UpdateMusicVolume", [m](float v) {
        if (m) m->UpdateMusicVolume(v);
    });
    label(s, settings, "SFXLabel", ui_text("effects"), {kColumn[1] - 140, row_y(5)}, {260, 70}, 28)
        .alignment = TextAlign::Left;
    menu.SFXSlider = slider(s, settings, "SFXSlider", {kColumn[1] + 150, row_y(5)}, {290, 40});
    menu.SFXSlider->on_value_changed.add("MainmenuManager.UpdateSFXVolume", [m](float v) {
        if (m) m->UpdateSFXVolume(v);
    });
}

TexturePtr solid_texture(Color c) {
    auto t = std::make_shared<Texture>();
    t->width = t->height = 4;
    for (int i = 0; i < 16; ++i)
        for (float v : {c.r, c.g, c.b, c.a}) t->rgba.push_back(static_cast<std::uint8_t>(v * 255));
    return t;
}

// The day item: a button on the root; children 3 to 6 are caption, amount, status, picture.
ObjectTemplate day_item_template() {
    return ObjectTemplate("DailyRewardItem", [](GameObject& root) {
        Scene& s = root.scene();
        auto& rt = root.add_component<RectTransform>();
        rt.size_delta = {220, 300};
        root.add_component<Image>().color = {0.2f, 0.2f, 0.3f, 1};
        root.add_component<Button>();
        decoration(s, root, "Frame", {0.9f, 0.8f, 0.5f, 1}, {}, {220, 300});
        decoration(s, root, "Inner", {0.25f, 0.25f, 0.35f, 1}, {}, {200, 280});
        decoration(s, root, "Ribbon", {0.6f, 0.2f, 0.2f, 1}, {0, 110}, {200, 50});
        label(s, root, "DayInfo", "", {0, 110}, {200, 50}, 30);
        label(s, root, "RewardAmount", "", {0, -60}, {200, 50}, 34);
        label(s, root, "Status", "", {0, -120}, {200, 40}, 26);
        decoration(s, root, "RewardImage", Color::white(), {0, 20}, {120, 120});
    });
}

// Two banner views of the maker's other games: on the main panel from the main list, or on
// the panel of the way out from the backscreen list.
void build_banner_views(Scene& s, GameObject& parent, bool backscreen, float y) {
    for (int i = 0; i < 2; ++i) {
        GameObject& g =
            element(s, parent, (backscreen ? "QOR_HandlerBack" : "QOR_Handler") + std::to_string(i),
                    {i == 0 ? -700.0f : 700.0f, y}, {480, 120});
        auto& picture = g.add_component<RawImage>();
        auto& view = g.add_component<QOR_Handler>();
        view.bannerID = i + 1;  // banners count from 1
        view.backscreen_ad = backscreen;
        view.TextureQor = picture;
        Ref<QOR_Handler> ref = view;
        g.add_component<Button>().on_click.add("QOR_Handler.FncBtnPress", [ref] {
            if (ref) ref->FncBtnPress();
        });
    }
}

// The card of the bike on show: name, class and its four bars, left of the turntable.
void build_bike_figures(Scene& s, GameObject& garage, VehicleLockHander& lock,
                        const std::vector<BikeContent>& bikes) {
    GameObject& card = element(s, garage, "BikeFigures", {-500, 180}, {460, 360});
    auto& panel = card.add_component<BikeFiguresPanel>();
    panel.garage = lock;
    for (const BikeContent& b : bikes) panel.cards.push_back(bike_card(b.name, b.bike_class, b.tuning));
    panel.NameText = label(s, card, "BikeNameText", "", {0, 150}, {460, 70}, 48);
    panel.ClassText = label(s, card, "BikeClassText", "", {0, 95}, {460, 44}, 28);
    const char* keys[] = {"bar_speed", "bar_acceleration", "bar_handling", "bar_braking"};
    for (std::size_t i = 0; i < 4; ++i) {
        const float y = 30 - static_cast<float>(i) * 62;
        label(s, card, std::string("BarLabel") + std::to_string(i), ui_text(keys[i]), {0, y + 18}, {460, 30},
              24);
        image(s, card, std::string("BarBack") + std::to_string(i), {0, 0, 0, 0.35f}, {0, y - 10}, {440, 16});
        Image& bar = image(s, card, std::string("Bar") + std::to_string(i), {0.95f, 0.75f, 0.1f, 1},
                           {0, y - 10}, {440, 16});
        bar.fill_method = FillMethod::Horizontal;
        panel.Bars[i] = bar;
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
    build_bike_figures(s, garage, lock, bikes);
    if (!helmets.empty())
        control(s, garage, "HelmetButton", ui_text("helmet"), {-500, -110}, "HelmetChooser.NextHelmet",
                {300, 90});
    lock.CurrentBikeNumberText = label(s, garage, "CurrentBikeNumberText", "", {0, 440});
    control(s, garage, "PreviousVehicle", ui_text("previous"), {-800, 0}, "VehicleLockHander.PreviousVehicle",
            {120, 160});
    control(s, garage, "NextVehicle", ui_text("next"), {800, 0}, "VehicleLockHander.NextVehicle", {120, 160});
    lock.PlayButton = control(s, garage, "PlayButton", ui_text("play"), {0, -330}, "MainmenuManager.PlayGame")
                          .game_object();
    GameObject& unlock = element(s, garage, "UnlockPanel", {0, -300}, {900, 200});
    lock.UnlockPanel = unlock;
    lock.VehiclePriceText = label(s, unlock, "VehiclePriceText", "", {-200, 0}, {400, 80});
    control(s, unlock, "BuyVehicle", ui_text("buy"), {220, 0}, "VehicleLockHander.BuyVehicle");
    lock.WatchAdsToUnlock = control(s, garage, "WatchAdsToUnlock", ui_text("watch_video"), {650, -300},
                                    "VehicleLockHander.WatchAdToUnlockBike")
                                .game_object();
    // Above its button, never over it; long texts shrink to fit.
    GameObject& texts = element(s, garage, "WatchAdsToUnlockTextContainer", {650, -170}, {500, 120});
    lock.WatchAdsToUnlockTextContainer = texts;
    lock.WatchAdsToUnlockText = label(s, texts, "WatchAdsToUnlockText", "", {0, 28}, {500, 56}, 30);
    lock.WatchAdsToUnlockText->best_fit = true;
    lock.TotalWatchAds = label(s, texts, "TotalWatchAds", "", {0, -30}, {500, 56}, 30);
    lock.TotalWatchAds->best_fit = true;
    GameObject& notice =
        label(s, garage, "NotEnoughCashText", ui_text("not_enough_cash"), {0, 200}).game_object();
    notice.set_active(false);
    lock.NotEnoughCashText = notice;
    control(s, garage, "BackButtonPress_Garage", ui_text("back"), {-760, 440},
            "MainmenuManager.BackButtonPress", {240, 100});
}

void build_daily_reward(Scene& s, GameObject& canvas, GameObject& main_panel, Daily_Reward_Manager& chest,
                        const GameContent& content) {
    GameObject& p = panel(s, canvas, "DailyRewardPanel", {0, 0, 0, 0.85f});
    p.set_active(false);
    chest.DailyRewardPanel = p;
    GameObject& row = element(s, p, "DailyRewardContainer", {0, 40}, {1760, 340});
    auto& layout = row.add_component<LayoutGroup>();
    layout.spacing = 18;
    layout.padding_left = layout.padding_right = 20;
    chest.DailyRewardContainer = row;
    Ref<Daily_Reward_Manager> rewards = chest;
    p.add_component<FocusScope>().on_cancel.add("Daily_Reward_Manager.CloseDailyReward", [rewards] {
        if (rewards) rewards->CloseDailyReward();
    });
    chest.DailyRewardTemplate = day_item_template();
    control(s, p, "CloseDailyReward", ui_text("close"), {0, -400}, "Daily_Reward_Manager.CloseDailyReward");
    chest.mainTimer = label(s, main_panel, "mainTimer", "", {700, 170}, {400, 60}, 30);
    control(s, main_panel, "OpenDailyReward", ui_text("daily_reward"), {700, 260},
            "Daily_Reward_Manager.OpenDailyReward");
    const GameAudio& audio = game_audio();
    chest.buttonClickSound = audio.click;
    for (std::size_t i = 0; i < content.reward_days.size(); ++i) {
        DailyRewardInfo day;
        day.DayInfo = "Day " + std::to_string(i + 1);
        day.RewardAmount = content.reward_days[i].amount;
        day.RewardImage = solid_texture(content.reward_days[i].icon);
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
    add_visual(s, env, {0, -0.05f, 0}, {6, 0.1f, 6}, palette().wall, true);
    add_sun_and_sky(s);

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

    const std::array<std::pair<const char*, Color>, kPanelCount> kPanels{{
        {"Panels0", {0.1f, 0.12f, 0.2f, 0.6f}},
        {"Panels1", {0, 0, 0, 0}},
        {"Panels2", {0.1f, 0.1f, 0.15f, 0.95f}},
        {"Panels3", {0.12f, 0.1f, 0.18f, 0.95f}},
        {"Panels4", {0.05f, 0.05f, 0.08f, 1}},
        {"Panels5", {0, 0, 0, 0.8f}},
    }};
    std::array<GameObject*, kPanelCount> p{};
    for (int i = 0; i < kPanelCount; ++i) {
        p[i] = &panel(s, panels, kPanels[i].first, kPanels[i].second);
        p[i]->set_active(i == kMain);
        menu.Panels.push_back(*p[i]);
    }
    menu.Envirnment = env;
    menu.LoadingScreenIndex = kLoading;

    auto open = [&](GameObject& parent, std::string name, std::string caption, Vec2 pos, int index) {
        control(s, parent, std::move(name), std::move(caption), pos, "MainmenuManager.EnablePanel",
                {360, 110}, index);
    };
    // A button named after the manager's operation it calls (or `name` when given).
    auto action = [&](GameObject& parent, const std::string& op, std::string caption, Vec2 pos,
                      std::string name = {}) {
        control(s, parent, name.empty() ? op : std::move(name), std::move(caption), pos,
                "MainmenuManager." + op);
    };

    GameObject& main = *p[kMain];
    label(s, main, "Title", ui_text("pellacourt"), {0, 400}, {1000, 140}, 96);
    // Kept in the top left corner whatever the screen's shape.
    auto& version = label(s, main, "VersionText", "v" PELLACOURT_VERSION, {24, -12}, {180, 50}, 26);
    if (auto* rect = version.get_component<RectTransform>()) {
        rect->anchor_min = rect->anchor_max = rect->pivot = {0, 1};
        version.alignment = TextAlign::Left;
    }
    open(main, "EnablePanel_Garage", ui_text("play"), {0, 120}, kGarage);
    open(main, "EnablePanel_Settings", ui_text("settings"), {0, -20}, kSettings);
    open(main, "EnablePanel_Shop", ui_text("shop"), {0, -160}, kShop);
    open(main, "EnablePanel_Exit", ui_text("exit"), {0, -300}, kExit);
    action(main, "WatchAd", ui_text("free_cash"), {-700, 260});
    action(main, "Rateus", ui_text("rate_us"), {-700, -300});
    action(main, "MoreGames", ui_text("more_games"), {700, -300});
    // The two main screens rotate to the next game at every rebuild of the list.
    auto& promo = s.create("QOR_Manager").add_component<QOR_Manager>();
    promo.isAd1 = promo.isAd2 = true;
    build_banner_views(s, main, false, 40);

    menu.CashText.push_back(label(s, main, "CashText0", "", {700, 440}, {400, 70}));
    menu.CashText.push_back(label(s, *p[kGarage], "CashText1", "", {700, 440}, {400, 70}));
    menu.CashText.push_back(label(s, *p[kShop], "CashText2", "", {700, 440}, {400, 70}));

    build_garage(s, *p[kGarage], env, lock, content.bikes, content.helmets);

    GameObject& settings = *p[kSettings];
    build_settings(s, settings, menu);
    action(settings, "BackButtonPress", ui_text("back"), {0, -350}, "BackButtonPress_Settings");

    GameObject& shop = *p[kShop];
    for (const ShopItem& item : content.shop) {
        Button& b = control(s, shop, item.name, item.label, item.position, item.operation);
        // Bought once, "remove ads" hides its buttons.
        if (item.operation == "MainmenuManager.RemoveAds") menu.RemoveAdsButtons.push_back(b.game_object());
    }
    action(shop, "BackButtonPress", ui_text("back"), {0, -350}, "BackButtonPress_Shop");

    GameObject& loading = *p[kLoading];
    label(s, loading, "LoadingTitle", ui_text("loading"), {0, 100}, {800, 120}, 72);
    loader.LoadingText = label(s, loading, "LoadingText", "0%", {0, -150});
    Image& fill = decoration(s, loading, "LoadingFillAmount", {0.2f, 0.8f, 0.3f, 1}, {0, -60}, {1200, 40});
    fill.fill_method = FillMethod::Horizontal;
    fill.set_fill_amount(0);
    loader.LoadingFillAmount = fill;

    GameObject& exit = *p[kExit];
    label(s, exit, "ExitQuestion", ui_text("quit_question"), {0, 150}, {1000, 120}, 64);
    action(exit, "ExitGame", ui_text("yes"), {-250, -50});
    action(exit, "BackButtonPress", ui_text("no"), {250, -50}, "BackButtonPress_Exit");
    build_banner_views(s, exit, true, -300);

    // The keys and the pad move the focus within the panel on show; the daily reward over it
    // takes the focus, and Escape closes it, first.
    for (GameObject* panel_obj : p) panel_obj->add_component<FocusScope>();

    build_daily_reward(s, canvas, main, chest, content);
    if (!content.complete()) {
        // The game runs on with what was sound, and says so.
        label(s, canvas, "ContentMissingText", "CONTENT MISSING", {0, -470}, {900, 70}, 34).color = {1, 0.4f,
                                                                                                     0.3f, 1};
    }
}

}  // namespace pc
