#include "content/game_audio.hpp"
#include "content/scenes.hpp"

#include "content/models.hpp"
#include "platform/ui/raw_image.hpp"
#include "crosspromo/qor_handler.hpp"
#include "crosspromo/qor_manager.hpp"
#include "content/ui_builder.hpp"

#include "core/load_scene_handler.hpp"
#include "menu/daily_reward_manager.hpp"
#include "menu/mainmenu_manager.hpp"
#include "menu/vehicle_lock_hander.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/camera.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"

#include <array>
#include <functional>
#include <string>

namespace pc {

namespace {

// The garage's bikes in garage order: price, owned from the start, videos that unlock it
// (0: cash only).
struct BikeEntry {
    int price;
    bool owned;
    int videos;
};
constexpr std::array<BikeEntry, 5> kBikes{
    {{0, true, 0}, {5000, false, 3}, {12000, false, 0}, {25000, false, 5}, {50000, false, 0}}};

struct DayEntry {
    int amount;
    Color color;
};
constexpr std::array<DayEntry, 7> kDays{{{100, {0.8f, 0.6f, 0.3f, 1}},
                                        {200, {0.7f, 0.7f, 0.7f, 1}},
                                        {300, {0.9f, 0.8f, 0.2f, 1}},
                                        {500, {0.3f, 0.7f, 0.9f, 1}},
                                        {700, {0.5f, 0.9f, 0.5f, 1}},
                                        {1000, {0.9f, 0.4f, 0.4f, 1}},
                                        {2000, {0.7f, 0.4f, 0.9f, 1}}}};
constexpr float kChestWaitMs = 24.0f * 60 * 60 * 1000;

// Positions in Panels; the objects are named Panels0 to Panels5 after the field.
enum PanelIndex { kMain, kGarage, kSettings, kShop, kLoading, kExit, kPanelCount };

using ui::button;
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

Slider& slider(Scene& s, GameObject& parent, std::string name, Vec2 pos) {
    auto& sl = element(s, parent, std::move(name), pos, {700, 50}).add_component<Slider>();
    sl.min_value = 0;
    sl.max_value = 1;
    return sl;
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
        image(s, root, "Frame", {0.9f, 0.8f, 0.5f, 1}, {}, {220, 300});
        image(s, root, "Inner", {0.25f, 0.25f, 0.35f, 1}, {}, {200, 280});
        image(s, root, "Ribbon", {0.6f, 0.2f, 0.2f, 1}, {0, 110}, {200, 50});
        label(s, root, "DayInfo", "", {0, 110}, {200, 50}, 30);
        label(s, root, "RewardAmount", "", {0, -60}, {200, 50}, 34);
        label(s, root, "Status", "", {0, -120}, {200, 40}, 26);
        image(s, root, "RewardImage", Color::white(), {0, 20}, {120, 120});
    });
}

// The cross-promotion manager and two banner views of the maker's other games.
void build_cross_promotion(Scene& s, GameObject& main_panel) {
    s.create("QOR_Manager").add_component<QOR_Manager>();
    for (int i = 0; i < 2; ++i) {
        GameObject& g = element(s, main_panel, "QOR_Handler" + std::to_string(i), {i == 0 ? -700.0f : 700.0f, 40},
                                {480, 120});
        auto& picture = g.add_component<RawImage>();
        auto& view = g.add_component<QOR_Handler>();
        view.bannerID = i + 1;  // banners count from 1
        view.TextureQor = picture;
        Ref<QOR_Handler> ref = view;
        g.add_component<Button>().on_click.add("QOR_Handler.FncBtnPress", [ref] {
            if (ref) ref->FncBtnPress();
        });
    }
}

void build_garage(Scene& s, GameObject& garage, GameObject& env, MainmenuManager& menu,
                  VehicleLockHander& lock) {
    Ref<VehicleLockHander> g = lock;
    Ref<MainmenuManager> m = menu;
    for (std::size_t i = 0; i < kBikes.size(); ++i) {
        GameObject& model = s.create("VehicleObject" + std::to_string(i), &env);
        model.transform().set_local_position({0, 0.5f, 0});
        model.transform().set_local_rotation(Quat::euler(0, 60, 0));
        add_bike_model(s, model, nullptr, i);
        model.set_active(false);
        lock.AllVehicles.push_back(
            {model, kBikes[i].price, !kBikes[i].owned, kBikes[i].videos > 0, kBikes[i].videos});
    }
    lock.CurrentBikeNumberText = label(s, garage, "CurrentBikeNumberText", "", {0, 440});
    button(s, garage, "PreviousVehicle", "<", {-800, 0}, "VehicleLockHander.PreviousVehicle",
           [g] {
               if (g) g->PreviousVehicle();
           },
           {120, 160});
    button(s, garage, "NextVehicle", ">", {800, 0}, "VehicleLockHander.NextVehicle",
           [g] {
               if (g) g->NextVehicle();
           },
           {120, 160});
    lock.PlayButton = button(s, garage, "PlayButton", "PLAY", {0, -330}, "MainmenuManager.PlayGame", [m] {
                          if (m) m->PlayGame();
                      }).game_object();
    GameObject& unlock = element(s, garage, "UnlockPanel", {0, -300}, {900, 200});
    lock.UnlockPanel = unlock;
    lock.VehiclePriceText = label(s, unlock, "VehiclePriceText", "", {-200, 0}, {400, 80});
    button(s, unlock, "BuyVehicle", "BUY", {220, 0}, "VehicleLockHander.BuyVehicle", [g] {
        if (g) g->BuyVehicle();
    });
    lock.WatchAdsToUnlock = button(s, garage, "WatchAdsToUnlock", "WATCH VIDEO", {650, -300},
                                   "VehicleLockHander.WatchAdToUnlockBike",
                                   [g] {
                                       if (g) g->WatchAdToUnlockBike();
                                   })
                                .game_object();
    GameObject& texts = element(s, garage, "WatchAdsToUnlockTextContainer", {650, -280}, {500, 140});
    lock.WatchAdsToUnlockTextContainer = texts;
    lock.WatchAdsToUnlockText = label(s, texts, "WatchAdsToUnlockText", "", {0, 30}, {500, 60}, 30);
    lock.TotalWatchAds = label(s, texts, "TotalWatchAds", "", {0, -30}, {500, 60}, 30);
    GameObject& notice = label(s, garage, "NotEnoughCashText", "NOT ENOUGH CASH", {0, 200}).game_object();
    notice.set_active(false);
    lock.NotEnoughCashText = notice;
    button(s, garage, "BackButtonPress_Garage", "BACK", {-760, 440}, "MainmenuManager.BackButtonPress",
           [m] {
               if (m) m->BackButtonPress();
           },
           {240, 100});
}

void build_daily_reward(Scene& s, GameObject& canvas, GameObject& main_panel, Daily_Reward_Manager& chest) {
    Ref<Daily_Reward_Manager> d = chest;
    GameObject& p = panel(s, canvas, "DailyRewardPanel", {0, 0, 0, 0.85f});
    p.set_active(false);
    chest.DailyRewardPanel = p;
    chest.DailyRewardContainer = element(s, p, "DailyRewardContainer", {0, 0}, {1700, 320});
    chest.DailyRewardTemplate = day_item_template();
    button(s, p, "CloseDailyReward", "CLOSE", {0, -400}, "Daily_Reward_Manager.CloseDailyReward", [d] {
        if (d) d->CloseDailyReward();
    });
    chest.mainTimer = label(s, main_panel, "mainTimer", "", {700, 170}, {400, 60}, 30);
    button(s, main_panel, "OpenDailyReward", "DAILY REWARD", {700, 260},
           "Daily_Reward_Manager.OpenDailyReward", [d] {
               if (d) d->OpenDailyReward();
           });
    const GameAudio& audio = game_audio();
    chest.buttonClickSound = audio.click;
    for (std::size_t i = 0; i < kDays.size(); ++i) {
        DailyRewardInfo day;
        day.DayInfo = "Day " + std::to_string(i + 1);
        day.RewardAmount = kDays[i].amount;
        day.RewardImage = solid_texture(kDays[i].color);
        day.RewardCollectAudioClip = audio.chest_collect;
        chest.TotalReward.push_back(std::move(day));
    }
    chest.msToWait = kChestWaitMs;
}

} // namespace

void build_main_menu_scene(Scene& s) {
    GameObject& cam = s.create("Main Camera");
    cam.set_tag("MainCamera");
    cam.add_component<Camera>();
    cam.transform().set_local_position({0, 1.5f, -4.2f});
    cam.transform().look_at({0, 0.4f, 0});

    GameObject& env = s.create("Envirnment");
    env.set_active(false);
    add_visual(s, env, {0, -0.05f, 0}, {6, 0.1f, 6}, palette().wall, true);
    add_sun_and_sky(s);

    GameObject& menu_obj = s.create("MainmenuManager");
    auto& menu = menu_obj.add_component<MainmenuManager>();
    Ref<MainmenuManager> m = menu;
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
        button(s, parent, std::move(name), std::move(caption), pos, "MainmenuManager.EnablePanel",
               [m, index] {
                   if (m) m->EnablePanel(index);
               });
    };
    auto action = [&](GameObject& parent, std::string name, std::string caption, Vec2 pos,
                      void (MainmenuManager::*op)()) {
        return &button(s, parent, name, std::move(caption), pos, "MainmenuManager." + name, [m, op] {
            if (m) (m.get()->*op)();
        });
    };

    GameObject& main = *p[kMain];
    label(s, main, "Title", "PELLACOURT", {0, 400}, {1000, 140}, 96);
    open(main, "EnablePanel_Garage", "PLAY", {0, 120}, kGarage);
    open(main, "EnablePanel_Settings", "SETTINGS", {0, -20}, kSettings);
    open(main, "EnablePanel_Shop", "SHOP", {0, -160}, kShop);
    open(main, "EnablePanel_Exit", "EXIT", {0, -300}, kExit);
    action(main, "WatchAd", "FREE CASH", {-700, 260}, &MainmenuManager::WatchAd);
    action(main, "Rateus", "RATE US", {-700, -300}, &MainmenuManager::Rateus);
    action(main, "MoreGames", "MORE GAMES", {700, -300}, &MainmenuManager::MoreGames);
    build_cross_promotion(s, main);

    menu.CashText.push_back(label(s, main, "CashText0", "", {700, 440}, {400, 70}));
    menu.CashText.push_back(label(s, *p[kGarage], "CashText1", "", {700, 440}, {400, 70}));
    menu.CashText.push_back(label(s, *p[kShop], "CashText2", "", {700, 440}, {400, 70}));

    build_garage(s, *p[kGarage], env, menu, lock);

    GameObject& settings = *p[kSettings];
    label(s, settings, "MusicLabel", "MUSIC", {-500, 100});
    menu.MusicSlider = slider(s, settings, "MusicSlider", {200, 100});
    menu.MusicSlider->on_value_changed.add("MainmenuManager.UpdateMusicVolume", [m](float v) {
        if (m) m->UpdateMusicVolume(v);
    });
    label(s, settings, "SFXLabel", "EFFECTS", {-500, -50});
    menu.SFXSlider = slider(s, settings, "SFXSlider", {200, -50});
    menu.SFXSlider->on_value_changed.add("MainmenuManager.UpdateSFXVolume", [m](float v) {
        if (m) m->UpdateSFXVolume(v);
    });
    action(settings, "BackButtonPress", "BACK", {0, -350}, &MainmenuManager::BackButtonPress)
        ->game_object()
        .set_name("BackButtonPress_Settings");

    GameObject& shop = *p[kShop];
    action(shop, "SilverPack", "2000 CASH", {-600, 150}, &MainmenuManager::SilverPack);
    action(shop, "BronzePack", "5000 CASH", {-200, 150}, &MainmenuManager::BronzePack);
    action(shop, "GoldPack", "10000 CASH", {200, 150}, &MainmenuManager::GoldPack);
    action(shop, "SpecialOffer", "SPECIAL OFFER", {600, 150}, &MainmenuManager::SpecialOffer);
    GameObject& remove_ads =
        action(shop, "RemoveAds", "REMOVE ADS", {-200, -50}, &MainmenuManager::RemoveAds)->game_object();
    remove_ads.set_name("RemoveAdsButtons0");
    menu.RemoveAdsButtons.push_back(remove_ads);
    action(shop, "UnlockAllBikes", "UNLOCK ALL BIKES", {200, -50}, &MainmenuManager::UnlockAllBikes);
    action(shop, "BackButtonPress", "BACK", {0, -350}, &MainmenuManager::BackButtonPress)
        ->game_object()
        .set_name("BackButtonPress_Shop");

    GameObject& loading = *p[kLoading];
    label(s, loading, "LoadingTitle", "LOADING", {0, 100}, {800, 120}, 72);
    loader.LoadingText = label(s, loading, "LoadingText", "0%", {0, -150});
    Image& fill = image(s, loading, "LoadingFillAmount", {0.2f, 0.8f, 0.3f, 1}, {0, -60}, {1200, 40});
    fill.fill_method = FillMethod::Horizontal;
    fill.set_fill_amount(0);
    loader.LoadingFillAmount = fill;

    GameObject& exit = *p[kExit];
    label(s, exit, "ExitQuestion", "QUIT THE GAME?", {0, 150}, {1000, 120}, 64);
    action(exit, "ExitGame", "YES", {-250, -50}, &MainmenuManager::ExitGame);
    action(exit, "BackButtonPress", "NO", {250, -50}, &MainmenuManager::BackButtonPress)
        ->game_object()
        .set_name("BackButtonPress_Exit");

    build_daily_reward(s, canvas, main, chest);
}

} // namespace pc
