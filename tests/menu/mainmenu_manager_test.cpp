/*
 * Drives the main menu from start-up through panel changes, rewards, purchases and store links,
 * and checks the results in prefs, texts, sounds and panel states. MainmenuTest builds the menu
 * with four panels and wires its sliders, then steps it in frames of 1/64 s, so that fades and
 * delays can be checked to the exact frame. Cash and settings that the start should read are
 * stored before build(). StoreMenuTest adds a simulated store and the UI system, because a
 * purchase is granted only after its card has been confirmed.
 */
#include "menu/mainmenu_manager.hpp"

#include "ads/google_admob_manager_script.hpp"
#include "ads/plexa_ads_manager.hpp"
#include "ads/reward_dispatch.hpp"
#include "backends/simulated_store/simulated_store.hpp"
#include "content/game_audio.hpp"
#include "core/load_scene_handler.hpp"
#include "core/sound_manager.hpp"
#include "menu/vehicle_lock_hander.hpp"
#include "platform/prefs.hpp"
#include "platform/screen.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "support/input_feed.hpp"
#include "support/menu_fixture.hpp"
#include "support/scripted_ads.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

constexpr double kDt = 1.0 / 64;  // exact in binary, so 64 frames are one second

// Panels: 0 main, 1 garage, 2 loading, 3 the panel escape opens from the main one.
struct MainmenuTest : ::testing::Test {
    MenuWorld mw;
    TestWorld& w = mw.w;
    std::vector<GameObject*> panels;
    Ref<MainmenuManager> menu;
    Ref<Text> cash0, cash1;
    Ref<Slider> music, sfx;
    Ref<GameObject> env;
    InputFeed keys{w.engine};

    void SetUp() override {
        // An empty scene under this name is enough for PlayGame to have something to load.
        w.engine.scenes().add("03_GameplayScene", [](Scene&) {});
    }

    // Returns after the menu's first frame. The loader is spawned first because PlayGame hands its
    // scene name to LoadSceneHandler::Instance.
    MainmenuManager& build() {
        GameObject& loader = w.spawn("LoadSceneHandler");
        loader.add_component<LoadSceneHandler>();
        env = &w.spawn("Envirnment");
        // Starts hidden so that a test can see the menu's start switch it on.
        env->set_active(false);
        GameObject& root = w.spawn("Panels");
        for (const char* n : {"MainPanel", "GaragePanel", "LoadingPanel", "ExitPanel"}) {
            GameObject& p = w.spawn(n, &root);
            p.add_component<CanvasGroup>();
            // True only for the first panel, since each panel joins the list after this line. The
            // menu therefore starts with panel 0 showing and the others hidden.
            p.set_active(panels.empty());
            panels.push_back(&p);
        }
        cash0 = w.spawn("CashText0").add_component<Text>();
        cash1 = w.spawn("CashText1").add_component<Text>();
        music = w.spawn("MusicSlider").add_component<Slider>();
        sfx = w.spawn("SFXSlider").add_component<Slider>();
        GameObject& g = w.spawn_inactive("MainmenuManager");
        auto& m = g.add_component<MainmenuManager>();
        for (GameObject* p : panels) m.Panels.push_back(*p);
        m.Envirnment = env;
        m.LoadingScreenIndex = 2;
        m.CashText = {cash0, cash1};
        m.MusicSlider = music;
        m.SFXSlider = sfx;
        // The sliders reach the menu only through these listeners. They are added before the menu
        // starts, and they hold a reference to it, so the menu must outlive any slider change.
        music->on_value_changed.add("MainmenuManager.UpdateMusicVolume",
                                    [&m](float v) { m.UpdateMusicVolume(v); });
        sfx->on_value_changed.add("MainmenuManager.UpdateSFXVolume", [&m](float v) { m.UpdateSFXVolume(v); });
        g.set_active(true);
        menu = m;
        w.step(1, kDt);
        // Drops sounds from the start-up, so that the counts in the tests begin at zero.
        mw.audio.clear();
        return m;
    }
    CanvasGroup& group(int i) { return *panels[static_cast<std::size_t>(i)]->get_component<CanvasGroup>(); }
    bool shown(int i) { return panels[static_cast<std::size_t>(i)]->active_self(); }
    // The key is down for one frame, as a device back-end reports it.
    void press_escape() {
        keys.tap("escape");
        w.step(1, kDt);
    }
    // Runs a fade to its end.
    void settle() { w.step(70, kDt); }
};

TEST_F(MainmenuTest, StartShowsCashSlidersAndEnvironmentAtFullSpeed) {
    mw.set_cash(1234);
    // A paused game leaves the time scale at 0; the menu must restore it or its timed fades could
    // not be relied on.
    w.engine.time().set_time_scale(0);
    build();
    EXPECT_EQ(w.engine.time().time_scale(), 1.0f);
    EXPECT_TRUE(env->active_self());
    EXPECT_EQ(cash0->text, "1234");
    EXPECT_EQ(cash1->text, "1234");
    EXPECT_FLOAT_EQ(music->value(), 0.3f);
    EXPECT_FLOAT_EQ(sfx->value(), 1.0f);
    // The mixer takes decibels, 20 times the base-10 logarithm of the slider value: 0.3 gives
    // about -10.46 and 1.0 gives 0.
    EXPECT_NEAR(*game_audio().music_mixer->get_float("MusicVolume"), -10.4576f, 1e-3f);
    EXPECT_NEAR(*game_audio().sfx_mixer->get_float("SFXVolume"), 0.0f, 1e-5f);
}

TEST_F(MainmenuTest, MusicSliderAtHalfStoresHalfAndSetsMinusSixDecibels) {
    build();
    music->set_value(0.5f);
    EXPECT_FLOAT_EQ(w.prefs().get_float("MusicVolume", -1), 0.5f);
    EXPECT_NEAR(*game_audio().music_mixer->get_float("MusicVolume"), -6.0206f, 1e-3f);
    // The two volumes have separate keys and mixers. A tenth of full volume is exactly -20 dB.
    sfx->set_value(0.1f);
    EXPECT_FLOAT_EQ(w.prefs().get_float("SFXVolume", -1), 0.1f);
    EXPECT_NEAR(*game_audio().sfx_mixer->get_float("SFXVolume"), -20.0f, 1e-3f);
}

TEST_F(MainmenuTest, AFadeTakesOneSecondAndHidesTheOldPanelOnlyAtFullOpacity) {
    MainmenuManager& m = build();
    m.EnablePanel(1);
    EXPECT_EQ(mw.sounds("Click"), 1);
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(shown(1));
    EXPECT_EQ(group(1).alpha(), 0.0f);
    // Neither panel takes pointer input during the fade, so a button on the outgoing or incoming
    // panel cannot be pressed halfway through.
    EXPECT_FALSE(group(0).blocks_raycasts);
    EXPECT_FALSE(group(1).blocks_raycasts);
    // Both panels are still at the sibling places where build() created them.
    EXPECT_EQ(panels[1]->sibling_index(), 1);
    EXPECT_EQ(panels[0]->sibling_index(), 0);
    w.step(32, kDt);
    EXPECT_FLOAT_EQ(group(1).alpha(), 0.5f);
    // That makes 63 of 64 frames, an opacity of about 0.984. The old panel must stay until the new
    // one covers it fully, or the background would show through.
    w.step(31, kDt);
    EXPECT_LT(group(1).alpha(), 1.0f);
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(m.ChangePanel);
    w.step(1, kDt);
    EXPECT_EQ(group(1).alpha(), 1.0f);
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(m.ChangePanel);
    EXPECT_TRUE(group(1).interactable);
    EXPECT_TRUE(group(1).blocks_raycasts);
}

TEST_F(MainmenuTest, ThePanelAlreadyShownOnlyClicks) {
    MainmenuManager& m = build();
    m.EnablePanel(0);
    EXPECT_EQ(mw.sounds("Click"), 1);
    // Fading a panel into itself would end by hiding it, so the request stops after the click
    // sound and leaves opacity and input untouched.
    EXPECT_FALSE(m.ChangePanel);
    EXPECT_EQ(group(0).alpha(), 1.0f);
    EXPECT_TRUE(group(0).blocks_raycasts);
}

TEST_F(MainmenuTest, EscapeOpensTheLastPanelFromTheMainOneAndReturnsFromAnyOther) {
    struct Case {
        int from, to;
    };
    for (Case c : {Case{0, 3}, Case{1, 0}, Case{2, 0}, Case{3, 0}}) {
        // One menu serves all the cases, built in the first round. Each later round starts from
        // the panel where the previous one ended and moves to its own starting panel first.
        MainmenuManager& m = menu ? *menu : build();
        if (m.lastEnableIndex != c.from) {
            m.EnablePanel(c.from);
            // The fade into the starting panel is finished first, so that escape is tested from a
            // settled panel and not in the middle of a change.
            settle();
        }
        press_escape();
        settle();
        EXPECT_EQ(m.lastEnableIndex, c.to) << "from " << c.from;
        EXPECT_TRUE(shown(c.to));
        EXPECT_FALSE(shown(c.from));
    }
}

TEST_F(MainmenuTest, PlayGameLoadsTheGameplaySceneOneSecondLaterWithTheStartSound) {
    MainmenuManager& m = build();
    m.PlayGame();
    EXPECT_TRUE(shown(2));
    EXPECT_TRUE(m.PlayGameCheck);
    // One frame short of a second: the loading panel is up, but neither the sound nor the scene
    // request has happened yet.
    w.step(63, kDt);
    EXPECT_EQ(mw.sounds("Start"), 0);
    EXPECT_TRUE(LoadSceneHandler::Instance->SceneName.empty());
    w.step(1, kDt);
    EXPECT_EQ(mw.sounds("Start"), 1);
    EXPECT_EQ(LoadSceneHandler::Instance->SceneName, "03_GameplayScene");
    w.step(20, kDt);
    EXPECT_EQ(w.engine.active_scene().name(), "03_GameplayScene");
}

TEST_F(MainmenuTest, TwoRewardNoticesForOneVideoPayOnceAndALaterVideoPaysAgain) {
    mw.set_cash(50);
    build();
    EXPECT_TRUE(RewardDispatch::give(kRewardMenuCash));
    // Both calls report success, so the return value of give() does not tell whether cash was
    // paid. The latch lets just one of them pay: 50 + 100 = 150.
    EXPECT_TRUE(RewardDispatch::give(kRewardMenuCash));
    w.run_for(0.2, kDt);
    EXPECT_EQ(mw.cash(), 150);
    EXPECT_EQ(cash0->text, "150");
    EXPECT_EQ(mw.sounds("IncreaseCash"), 1);
    RewardDispatch::give(kRewardMenuCash);  // still inside the 0.3 s latch
    // Ignored notices are dropped and not saved up: after the latch has run out the cash is still
    // 150, and only a new notice brings it to 250.
    w.run_for(0.8, kDt);
    EXPECT_EQ(mw.cash(), 150);
    RewardDispatch::give(kRewardMenuCash);
    w.run_for(0.2, kDt);
    EXPECT_EQ(mw.cash(), 250);
}

TEST_F(MainmenuTest, WatchAdAsksTheVideoManagerWithCodeThree) {
    GameObject& ads = w.spawn_inactive("PlexaAdsManager");
    auto& video = ads.add_component<PlexaAdsManager>();
    ads.set_active(true);
    MainmenuManager& m = build();
    m.WatchAd();
    // No video SDK is installed here, so the check looks at the reward code that WatchAd leaves
    // with the manager.
    EXPECT_EQ(video.rewardIndex, kRewardMenuCash);
    EXPECT_EQ(mw.sounds("Click"), 1);
}

TEST_F(MainmenuTest, AVideoWatchedToTheEndThroughTheVideoManagerPaysTheMenuReward) {
    ScriptedVideoAds sdk;
    w.engine.set_service<VideoAdsSdk>(&sdk);
    GameObject& ads = w.spawn_inactive("PlexaAdsManager");
    ads.add_component<PlexaAdsManager>();
    ads.set_active(true);
    // The SDK's callbacks are played by hand in their real order: initialized, loaded, shown,
    // completed. A frame follows each of the first two before the next step relies on it.
    sdk.init_listener->on_initialization_complete();
    w.step(1, kDt);
    sdk.load_listener->on_ad_loaded("rewardedVideo");
    w.step(1, kDt);
    MainmenuManager& m = build();
    m.WatchAd();
    ASSERT_EQ(sdk.shows.size(), 1u);
    EXPECT_TRUE(mw.audio.paused());  // the global pause reaches the audio back-end
    sdk.show_listener->on_show_start("rewardedVideo");
    sdk.show_listener->on_show_complete("rewardedVideo", VideoAdsShowCompletionState::Completed);
    w.run_for(0.5, kDt);
    EXPECT_EQ(mw.cash(), 100);
    EXPECT_EQ(cash0->text, "100");
    // The scripted SDK is a local of this test and is destroyed before the fixture's engine, so
    // the engine must let go of it first.
    w.engine.set_service<VideoAdsSdk>(nullptr);
}

TEST(MainmenuStart, AsksForTheBannerUnlessAdsWereRemoved) {
    for (int remove_ads : {0, 1}) {
        MenuWorld fresh;
        ScriptedDisplayAds sdk;
        fresh.w.engine.set_service<DisplayAdsSdk>(&sdk);
        // Stored before the menu starts, since the banner is asked for at start-up. Each round has
        // its own world, so the first round's prefs and banners cannot leak into the second.
        fresh.w.prefs().set_int("RemoveAds", remove_ads);
        GameObject& ads = fresh.w.spawn_inactive("GoogleAdmobManagerScript");
        ads.add_component<GoogleAdmobManagerScript>();
        ads.set_active(true);
        GameObject& g = fresh.w.spawn_inactive("MainmenuManager");
        g.add_component<MainmenuManager>();
        g.set_active(true);
        fresh.w.step();
        EXPECT_EQ(sdk.banners.size(), remove_ads ? 0u : 1u) << remove_ads;
        fresh.w.engine.set_service<DisplayAdsSdk>(nullptr);
    }
}

TEST_F(MainmenuTest, AGarageRequestFromGameplayOpensTheGarageOnce) {
    w.prefs().set_int("OpenGarage", 1);
    MainmenuManager& m = build();
    // The request is cleared as soon as it is taken; otherwise every later visit to the menu would
    // land in the garage.
    EXPECT_EQ(w.prefs().get_int("OpenGarage", -1), 0);
    // The index changes at once, while the panels themselves change over through the usual fade,
    // hence the settle before they are checked.
    EXPECT_EQ(m.lastEnableIndex, 1);
    settle();
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(0));
}

// The simulated store, answering in the frame after Confirm.
struct StoreMenuTest : MainmenuTest {
    SimulatedStore store{w.engine, {.latency_seconds = 0}};
    // Screen and UI system are needed because the tests press the real buttons of the purchase
    // card.
    Screen screen{1920, 1080};
    UiEventSystem ui;

    void SetUp() override {
        MainmenuTest::SetUp();
        w.engine.set_service<Screen>(&screen);
        w.engine.add_system(ui);
    }
    // The system is a member of this fixture and is destroyed before the engine in the base class,
    // so it has to be taken out of the engine here.
    void TearDown() override { w.engine.remove_system(ui); }

    // Confirms the purchase card that the last shop action showed.
    void confirm() {
        // A failed assertion here leaves only this helper; the calling test goes on and fails at
        // its own checks.
        ASSERT_TRUE(w.press("PurchaseConfirm"));
        w.step(2);
    }
};

TEST_F(StoreMenuTest, CashPacksAreBoughtOnConfirmAndAddTheirCash) {
    struct Case {
        void (MainmenuManager::*op)();
        int cash;
    };
    MainmenuManager& m = build();
    // The cash each pack adds, which does not follow the metal names: BronzePack gives 5000 and
    // SilverPack 2000.
    for (Case c : {Case{&MainmenuManager::SilverPack, 2000}, Case{&MainmenuManager::BronzePack, 5000},
                   Case{&MainmenuManager::GoldPack, 10000}}) {
        mw.set_cash(7);
        (m.*c.op)();
        // The card appears in this frame, and confirm() needs it to be there.
        w.step(1);
        EXPECT_EQ(mw.cash(), 7) << "nothing is granted before the purchase";
        confirm();
        EXPECT_EQ(mw.cash(), 7 + c.cash);
        EXPECT_EQ(cash1->text, std::to_string(7 + c.cash));
        // The card may be either destroyed or just hidden after the purchase; both count as
        // closed.
        EXPECT_FALSE(w.find("PurchaseCard") && w.find("PurchaseCard")->active_in_hierarchy());
    }
    // Buying cash does not remove the ads.
    EXPECT_EQ(w.prefs().get_int("RemoveAds", 0), 0);
}

TEST_F(StoreMenuTest, CancelEscapeAndADeclinedPurchaseGrantNothing) {
    MainmenuManager& m = build();
    mw.set_cash(7);
    m.GoldPack();
    w.step(1);
    ASSERT_TRUE(w.press("PurchaseCancel"));
    w.step(2);
    m.RemoveAds();
    w.step(1);
    ASSERT_TRUE(w.find("PurchaseCard"));
    keys.tap("escape");  // closes the card, not the menu's panel
    w.step(2);
    EXPECT_FALSE(w.find("PurchaseCard") && w.find("PurchaseCard")->active_in_hierarchy());
    EXPECT_TRUE(shown(0));
    // Panel 3 is what escape would open from the main panel, so its staying hidden shows that the
    // card alone used up the key.
    EXPECT_FALSE(shown(3));

    SimulatedStore declining(w.engine, {.fail = true, .latency_seconds = 0});  // now the store in use
    m.SpecialOffer();
    w.step(1);
    confirm();
    EXPECT_EQ(mw.cash(), 7);
    EXPECT_EQ(w.prefs().get_int("RemoveAds", 0), 0);
    EXPECT_TRUE(w.log.contains("the purchase was declined"));
}

// Uses the plain fixture, which installs no store. The actions must then grant nothing and log the
// product they could not sell.
TEST_F(MainmenuTest, WithoutAStoreNothingCanBeBought) {
    MainmenuManager& m = build();
    mw.set_cash(7);
    m.GoldPack();
    m.UnlockAllBikes();
    w.step(2);
    EXPECT_EQ(mw.cash(), 7);
    EXPECT_TRUE(w.log.contains("no store; cash_gold cannot be bought"));
}

TEST_F(StoreMenuTest, CashStopsAtTheTopInsteadOfOverflowing) {
    MainmenuManager& m = build();
    // Only 10 below the largest int, so adding 10000 would overflow, which is undefined for signed
    // numbers. The sum is held at the maximum instead.
    mw.set_cash(std::numeric_limits<int>::max() - 10);
    m.GoldPack();
    w.step(1);
    confirm();
    EXPECT_EQ(mw.cash(), std::numeric_limits<int>::max());
}

TEST_F(StoreMenuTest, SpecialOfferOnAThousandLeavesSixThousandNoAdsAndEveryBikeUnlocked) {
    GameObject& gg = w.spawn_inactive("VehicleLockHander");
    auto& garage = gg.add_component<VehicleLockHander>();
    // Bike 0 starts unlocked, the others are locked, and bike 2 is the one unlocked by watching
    // three videos. The offer has to unlock all of them, whatever their usual way.
    for (int i = 0; i < 4; ++i) garage.AllVehicles.push_back({nullptr, 100 * i, i > 0, i == 2, 3});
    gg.set_active(true);
    mw.set_cash(1000);
    MainmenuManager& m = build();
    m.SpecialOffer();
    w.step(1);
    confirm();
    // The offer adds 5000 to the cash already held rather than setting a fixed amount.
    EXPECT_EQ(mw.cash(), 6000);
    EXPECT_EQ(cash0->text, "6000");
    EXPECT_EQ(w.prefs().get_int("RemoveAds", 0), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.prefs().get_int(VehicleLockHander::VehicleKey(i), 0), 1) << i;
}

TEST_F(MainmenuTest, StoreLinksOpenTheGamePageAndTheDeveloperPage) {
    MainmenuManager& m = build();
    m.Rateus();
    m.MoreGames();
    ASSERT_EQ(w.app.opened.size(), 2u);
    EXPECT_EQ(w.app.opened[0], "https://play.google.com/store/apps/details?id=com.Tolvane.Pellacourt");
    EXPECT_EQ(w.app.opened[1], "https://play.google.com/store/apps/developer?id=Tolvane");
    // Rating also leaves a mark in the prefs, set by the click itself and not by an actual rating.
    EXPECT_EQ(w.prefs().get_int("RateUsClicked", 0), 1);
    EXPECT_EQ(mw.sounds("Click"), 2);
}

TEST_F(MainmenuTest, AStoreSettingThatIsNotAWebAddressOpensNothing) {
    MainmenuManager& m = build();
    // Refused in turn are a script scheme, a file path, an address with a user part, an empty
    // setting and one containing a space. Each refusal logs one error, five in all.
    for (const char* bad : {"javascript:alert(1)", "file:///etc", "https://user@evil", "", "https://a b"}) {
        m.StoreAddress = bad;
        m.Rateus();
    }
    EXPECT_TRUE(w.app.opened.empty());
    EXPECT_EQ(w.log.count(LogLevel::Error, "store address"), 5);
    // A port is allowed, and the slash at the end must not be doubled when the page path is
    // appended.
    m.StoreAddress = "https://store.example:8443/";
    m.MoreGames();
    ASSERT_EQ(w.app.opened.size(), 1u);
    EXPECT_EQ(w.app.opened[0], "https://store.example:8443/store/apps/developer?id=Tolvane");
}

TEST_F(MainmenuTest, ExitQuitsAfterTheClick) {
    MainmenuManager& m = build();
    m.ExitGame();
    EXPECT_TRUE(w.app.quit_requested());
    EXPECT_EQ(mw.sounds("Click"), 1);
}

TEST_F(MainmenuTest, APanelChangeDuringAFadeHidesThePanelItCutsShort) {
    MainmenuManager& m = build();
    m.EnablePanel(1);
    w.step(10, kDt);
    m.EnablePanel(3);
    // The first fade is cut off after 10 of its 64 frames and will never reach the end where it
    // hides panel 0, so the new change has to hide it at once. Panel 1 then becomes the outgoing
    // panel and goes when the second fade ends.
    EXPECT_FALSE(shown(0));
    settle();
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(3));
    EXPECT_EQ(m.lastEnableIndex, 3);
}

TEST_F(MainmenuTest, AnUnknownPanelIndexIsLoggedAndChangesNothing) {
    MainmenuManager& m = build();
    // The valid indexes are 0 to 3 here.
    m.EnablePanel(9);
    EXPECT_FALSE(m.ChangePanel);
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(w.log.contains("panel change ignored"));
}

TEST_F(MainmenuTest, TheSoundManagerStartingLaterPutsTheSlidersAtTheStoredVolumes) {
    build();
    // Written straight to the prefs, past the slider, which stands at the default of 0.3. Reading
    // 0.7 at the end shows that the new sound manager brought the stored value to the menu.
    w.prefs().set_float("MusicVolume", 0.7f);
    SoundManager::Instance->game_object().set_active(false);
    w.engine.destroy(SoundManager::Instance->game_object());
    // Lets the old sound manager go before the new one is created.
    w.step(1, kDt);
    create_sound_manager(w.engine);
    w.step(1, kDt);
    EXPECT_FLOAT_EQ(music->value(), 0.7f);
}

}  // namespace
}  // namespace pc::test
