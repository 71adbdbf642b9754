/*
 * Loads the main menu scene into a test world, presses its buttons by object name and reads back
 * texts, active objects, stored preferences, sounds and cash. Each test calls load() itself,
 * because starting cash and the simulated store have to be set up before the scene comes up. Panel
 * changes take time, so a test lets the engine run after such a press before it looks at the
 * result. The preferences carry choices from the menu onward, which is how a helmet picked in the
 * garage reaches the gameplay scene.
 */
#include "backends/simulated_store/simulated_store.hpp"
#include "content/scenes.hpp"
#include "core/player_settings.hpp"
#include "core/scene_names.hpp"

#include "content/content_data.hpp"
#include "content/game_audio.hpp"
#include "crosspromo/qor_handler.hpp"
#include "crosspromo/qor_manager.hpp"
#include "menu/vehicle_lock_hander.hpp"
#include "platform/camera.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/prefs.hpp"
#include "platform/screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "support/input_feed.hpp"
#include "support/menu_fixture.hpp"
#include "support/screen_fit.hpp"
#include "support/settable_wall_clock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace pc::test {
namespace {

struct MainMenuSceneTest : ::testing::Test {
    MenuWorld mw;
    // Bound to a member of mw, so it has to stay declared after it: members are initialised in
    // declaration order.
    TestWorld& w = mw.w;
    SettableWallClock clock;

    // The test clock is installed before the scene loads, so the chest's countdown starts from the
    // test's own time. Tests look objects up only after the two steps.
    void load() {
        w.engine.set_service<WallClock>(&clock);
        register_scenes(w.engine.scenes());
        w.engine.scenes().load(scene_names::kMainMenu);
        w.step(2);
    }
    // A missing object or one without a Text gives a marker holding the name, so a failed
    // comparison says what was not found instead of crashing on null.
    std::string text(std::string_view name) {
        GameObject* g = w.find(name);
        return g && g->get_component<Text>() ? g->get_component<Text>()->text
                                             : "<missing " + std::string(name) + ">";
    }
    // A missing object counts as inactive, so EXPECT_FALSE(active(...)) also passes for a name
    // that does not exist. An object under a hidden parent is inactive too.
    bool active(std::string_view name) {
        GameObject* g = w.find(name);
        return g && g->active_in_hierarchy();
    }
    // The 1.1 seconds let the panel change finish. A failed ASSERT here leaves only this helper;
    // the calling test goes on with its next line.
    void press_and_settle(std::string_view name) {
        ASSERT_TRUE(w.press(name)) << name;
        w.run_for(1.1);
    }
};

TEST_F(MainMenuSceneTest, OpensOnTheMainPanelWithCashSlidersAndTheChestCountdown) {
    mw.set_cash(321);
    load();
    EXPECT_TRUE(active("Panels0"));
    EXPECT_FALSE(active("Panels1"));
    EXPECT_TRUE(active("Envirnment"));
    EXPECT_EQ(text("CashText0"), "321");
    EXPECT_FLOAT_EQ(w.find("MusicSlider")->get_component<Slider>()->value(), 0.3f);
    EXPECT_FLOAT_EQ(w.find("SFXSlider")->get_component<Slider>()->value(), 1.0f);
    // A full day is left right after loading, and the leading space is part of the expected text.
    EXPECT_EQ(text("mainTimer"), " 24h 00m 00s");
    EXPECT_EQ(w.find("DailyRewardContainer")->child_count(), 7u);
}

// Proves only that something is bound to each button, not that it is the right operation.
TEST_F(MainMenuSceneTest, EveryButtonIsBoundToAnOperation) {
    load();
    for (GameObject* g : w.engine.active_scene().all_objects())
        if (Button* b = g->get_component<Button>()) {
            EXPECT_FALSE(b->on_click.empty()) << g->name();
        }
}

TEST_F(MainMenuSceneTest, TheGarageBrowsesTheBikesAndPlayLoadsTheGameplayScene) {
    load();
    press_and_settle("EnablePanel_Garage");
    EXPECT_TRUE(active("Panels1"));
    EXPECT_FALSE(active("Panels0"));
    EXPECT_EQ(text("CurrentBikeNumberText"), "1/9");
    EXPECT_TRUE(active("PlayButton"));
    EXPECT_TRUE(active("VehicleObject0"));
    // The labels are read straight after the press with no step between, so browsing has to update
    // them within the click itself.
    ASSERT_TRUE(w.press("NextVehicle"));
    EXPECT_EQ(text("CurrentBikeNumberText"), "2/9");
    EXPECT_EQ(text("VehiclePriceText"), "2500");
    EXPECT_FALSE(active("PlayButton"));
    // Two more presses go from bike 2 to bike 4, which is offered for videos as well as for cash.
    ASSERT_TRUE(w.press("NextVehicle"));
    ASSERT_TRUE(w.press("NextVehicle"));
    EXPECT_EQ(text("CurrentBikeNumberText"), "4/9");
    EXPECT_EQ(text("WatchAdsToUnlockText"), "Watch 3 Videos To Unlock");
    EXPECT_EQ(text("TotalWatchAds"), "0/3");
    EXPECT_EQ(text("VehiclePriceText"), "9000");
    // Three steps back from bike 4 return to bike 1, where the play button is shown again and can
    // be pressed.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.press("PreviousVehicle"));
    // Drops the sounds of browsing, so the count of "Start" below comes from the play press alone.
    mw.audio.clear();
    ASSERT_TRUE(w.press("PlayButton"));
    // The start sound is due within 1.05 seconds of the press, and the gameplay scene has to be
    // active after one second more.
    w.run_for(1.05);
    EXPECT_EQ(mw.sounds("Start"), 1);
    w.run_for(1.0);
    EXPECT_EQ(w.engine.active_scene().name(), scene_names::kGameplay);
}

// The helmet button steps every garage rider's helmet through the paints and back to each
// bike's own colour; the choice is kept and worn on the ride.
TEST_F(MainMenuSceneTest, TheHelmetChosenInTheGarageIsWornOnTheRide) {
    load();
    press_and_settle("EnablePanel_Garage");
    const GameContent& c = game_content();
    ASSERT_GE(c.helmets.size(), 2u);
    // Works for garage riders and for riders on the road, as both keep the helmet at the same
    // child path. A missing rider or shell gives a default Color.
    auto helmet = [&](const std::string& rider) {
        GameObject* g = w.find(rider);
        GameObject* shell = g ? g->find_child("Torso/Head/Helmet") : nullptr;
        return shell ? shell->get_component<MeshRenderer>()->material->color : Color{};
    };
    EXPECT_EQ(helmet("GarageRider0"), c.bikes[0].colour);
    EXPECT_EQ(helmet("GarageRider1"), c.bikes[1].colour);
    ASSERT_TRUE(w.press("HelmetButton"));
    w.step();
    EXPECT_EQ(helmet("GarageRider0"), c.helmets[0]);
    EXPECT_EQ(helmet("GarageRider1"), c.helmets[0]);
    ASSERT_TRUE(w.press("HelmetButton"));
    w.step();
    EXPECT_EQ(helmet("GarageRider1"), c.helmets[1]);
    // The stored number is one above the paint's index, because 0 stands for the bike's own
    // colour: two presses store 2 and show helmets[1].
    EXPECT_EQ(w.prefs().get_int("HelmetColour", 0), 2);
    // The loop makes size - 1 presses on top of the two before, so size + 1 in all, which wraps to
    // 0. With five paints the number goes 2, 3, 4, 5, 0.
    for (std::size_t i = 2; i <= c.helmets.size(); ++i) ASSERT_TRUE(w.press("HelmetButton"));
    w.step();
    EXPECT_EQ(helmet("GarageRider1"), c.bikes[1].colour);
    // The fallback of 9 tells a stored 0 from a key that was never written.
    EXPECT_EQ(w.prefs().get_int("HelmetColour", 9), 0);

    // Chooses the first paint again and loads the ride directly, so the helmet can reach it only
    // through what was kept.
    ASSERT_TRUE(w.press("HelmetButton"));
    w.engine.scenes().load(scene_names::kGameplay);
    w.step(2);
    EXPECT_EQ(helmet("Rider0"), c.helmets[0]);
    EXPECT_EQ(helmet("Rider1"), c.helmets[0]);
}

// The garage's card follows the browsing: each bike's name, class and bars from its data.
TEST_F(MainMenuSceneTest, TheGarageCardShowsTheBikeOnShowWithItsBars) {
    load();
    press_and_settle("EnablePanel_Garage");
    const auto& bikes = game_content().bikes;
    auto bar = [&](int i) {
        return w.find("Bar" + std::to_string(i))->get_component<Image>()->fill_amount();
    };
    std::vector<std::array<float, 4>> seen;
    for (std::size_t i = 0; i < bikes.size(); ++i) {
        // The card is read after a step, once it has caught up with the last press.
        w.step();
        EXPECT_EQ(text("BikeNameText"), bikes[i].name);
        std::string cls = bikes[i].bike_class;
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (char& c : cls) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(text("BikeClassText"), cls);
        // One entry is added per bike in content order, so an index into seen is also an index
        // into bikes.
        seen.push_back({bar(0), bar(1), bar(2), bar(3)});
        ASSERT_TRUE(w.press("NextVehicle"));
    }
    // The scooter is slower, pulls less and corners less than the superbike.
    const auto superbike =
        std::find_if(bikes.begin(), bikes.end(), [](const auto& b) { return b.bike_class == "superbike"; });
    ASSERT_NE(superbike, bikes.end());
    const auto& fast = seen[static_cast<std::size_t>(superbike - bikes.begin())];
    // Index 0 is taken to be the scooter, so this relies on the content listing it first. Together
    // the three checks put both bikes' bars above 0 and no higher than 1.
    for (int b = 0; b < 4; ++b) {
        EXPECT_LT(seen[0][static_cast<std::size_t>(b)], fast[static_cast<std::size_t>(b)]) << "bar " << b;
        EXPECT_GT(seen[0][static_cast<std::size_t>(b)], 0.0f);
        EXPECT_LE(fast[static_cast<std::size_t>(b)], 1.0f);
    }
}

TEST_F(MainMenuSceneTest, EscapeOpensTheExitPanelWhoseYesQuits) {
    load();
    InputFeed keys(w.engine);
    keys.tap("escape");
    w.run_for(1.1);
    EXPECT_TRUE(active("Panels5"));
    ASSERT_TRUE(w.press("ExitGame"));
    // Quitting is read back as a request on the app, so the test process itself carries on.
    EXPECT_TRUE(w.app.quit_requested());
}

TEST_F(MainMenuSceneTest, TheSettingsSliderDrivesTheMusicMixer) {
    load();
    press_and_settle("EnablePanel_Settings");
    w.find("MusicSlider")->get_component<Slider>()->set_value(0.5f);
    // The fallback of -1 lies outside the slider's range, so a volume that was never saved fails
    // here.
    EXPECT_FLOAT_EQ(w.prefs().get_float("MusicVolume", -1), 0.5f);
    // The mixer works in decibels: 20 * log10(0.5) is about -6.0206.
    EXPECT_NEAR(*game_audio().music_mixer->get_float("MusicVolume"), -6.0206f, 1e-3f);
    press_and_settle("BackButtonPress_Settings");
    EXPECT_TRUE(active("Panels0"));
}

TEST_F(MainMenuSceneTest, TheSpecialOfferBoughtInTheStoreGrantsCashNoAdsAndAllBikes) {
    // With no latency the purchase settles within the few steps below.
    SimulatedStore store(w.engine, {.latency_seconds = 0});
    mw.set_cash(1000);
    load();
    press_and_settle("EnablePanel_Shop");
    ASSERT_TRUE(w.press("SpecialOffer"));
    w.step(1);
    // Pressing the offer only opens the purchase card; cash stays at 1000 until the confirmation,
    // which adds 5000.
    EXPECT_EQ(mw.cash(), 1000);
    ASSERT_TRUE(w.press("PurchaseConfirm"));
    w.step(2);
    EXPECT_EQ(mw.cash(), 6000);
    EXPECT_EQ(text("CashText2"), "6000");
    EXPECT_EQ(w.prefs().get_int("RemoveAds", 0), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.prefs().get_int("Vehicle" + std::to_string(i), 0), 1);
}

TEST_F(MainMenuSceneTest, TheDailyChestOpensAndPaysTheFirstDayWhenDue) {
    load();
    ASSERT_TRUE(w.press("OpenDailyReward"));
    EXPECT_TRUE(active("DailyRewardPanel"));
    // One second past the 24 hours, so the chest is clearly due and not balanced on the boundary.
    clock.advance_ms(24.0 * 3600 * 1000 + 1000);
    w.step();
    EXPECT_EQ(text("mainTimer"), "CLAIM");
    // The days share their template's name; the first found is day 1, clicked where it is drawn.
    ASSERT_EQ(w.find("DailyRewardItem(Clone)"), w.find("DailyRewardContainer")->child(0));
    ASSERT_TRUE(w.press("DailyRewardItem(Clone)"));
    // No cash was set beforehand, so the total is exactly the first day's reward.
    EXPECT_EQ(mw.cash(), 100);
    EXPECT_EQ(text("CashText0"), "100");
    EXPECT_EQ(mw.sounds("ChestCollect"), 1);
}

// With the ad banner claiming the bottom strip, every panel of the menu (and the daily reward
// row over it) lies on screen above the strip and inside the safe margin the player set, and
// every shown control takes a click at its centre: no label, picture or other control covers it.
TEST_F(MainMenuSceneTest, EveryPanelFitsAboveTheBannerWithNoControlCovered) {
    load();
    banner_strip(w.engine);
    std::vector<GameObject*> screens;
    for (int i = 0; i < 6; ++i)
        if (i != 4) screens.push_back(w.find("Panels" + std::to_string(i)));  // 4: loading, no controls
    screens.push_back(w.find("DailyRewardPanel"));
    for (float inset : {0.0f, PlayerSettings::kSafeAreas.back()})
        for (auto [width, height] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
            // This screen lives only for one pass of the loop, which is why the service is set
            // back to null at the end of the pass.
            Screen screen{width, height};
            screen.safe_inset = inset;
            w.engine.set_service<Screen>(&screen);
            const Rect room = room_above_banner(width, height, inset);
            for (GameObject* shown : screens) {
                ASSERT_TRUE(shown);
                // Exactly one screen is shown at a time, so a control cannot be reported as
                // covered by a different panel.
                for (GameObject* other : screens) other->set_active(other == shown);
                // Switching a panel on directly skips its fade, so it is made fully opaque by
                // hand.
                if (auto* g = shown->get_component<CanvasGroup>()) g->set_alpha(1);
                // The count has to be above zero; otherwise a panel on which no controls were
                // found would pass.
                EXPECT_GT(expect_controls_fit(w.engine, *shown, width, height, room), 0)
                    << shown->name() << " inset " << inset;
            }
            w.engine.set_service<Screen>(nullptr);
        }
}

// The menu's two banner views rotate to the next game at each rebuild of the list, and the
// panel of the way out shows the backscreen list.
TEST_F(MainMenuSceneTest, TheMainBannersRotateAndTheWayOutShowsTheBackscreenList) {
    load();
    auto* promo = w.find("QOR_Manager")->get_component<QOR_Manager>();
    EXPECT_TRUE(promo->isAd1);
    EXPECT_TRUE(promo->isAd2);
    for (int i = 0; i < 2; ++i) {
        GameObject* main_view = w.find("QOR_Handler" + std::to_string(i));
        GameObject* back_view = w.find("QOR_HandlerBack" + std::to_string(i));
        ASSERT_TRUE(main_view && back_view) << i;
        EXPECT_FALSE(main_view->get_component<QOR_Handler>()->backscreen_ad);
        EXPECT_TRUE(back_view->get_component<QOR_Handler>()->backscreen_ad);
        EXPECT_EQ(back_view->parent(), w.find("Panels5"));
        // Banner numbers start at 1 while the view names start at 0.
        EXPECT_EQ(back_view->get_component<QOR_Handler>()->bannerID, i + 1);
    }
}

// The garage shows the content's bikes in its order, the first one owned from the start.
TEST_F(MainMenuSceneTest, TheGarageListsTheContentsBikesInItsOrder) {
    load();
    const auto& bikes = game_content().bikes;
    auto* lock = w.find("VehicleLockHander")->get_component<VehicleLockHander>();
    // Sizes have to match before the loop indexes both lists with the same i.
    ASSERT_EQ(lock->AllVehicles.size(), bikes.size());
    for (std::size_t i = 0; i < bikes.size(); ++i) {
        EXPECT_EQ(lock->AllVehicles[i].VehiclePrice, bikes[i].price) << i;
        EXPECT_TRUE(w.find("VehicleObject" + std::to_string(i))) << i;
    }
    EXPECT_FALSE(lock->AllVehicles[0].LockStatus);
}

// Behind the menu the camera orbits by itself; in the garage the bike's stand turns and the
// view narrows to the garage's field of view.
TEST_F(MainMenuSceneTest, TheCameraOrbitsAndTheGarageStandTurns) {
    load();
    GameObject* cam = w.find("Main Camera");
    const Vec3 start = cam->transform().position();
    w.run_for(10);  // the idle turn eases in
    EXPECT_GT(distance(cam->transform().position(), start), 0.5f);

    GameObject* stand = w.find("GarageTurntable");
    ASSERT_TRUE(stand);
    press_and_settle("EnablePanel_Garage");
    // Taken after the panel has settled, so only the stand's own turning is measured.
    const Vec3 facing = stand->transform().forward();
    w.run_for(2);
    // The dot product of two equal unit directions is 1; below 0.9999 means a turn of more than
    // about 0.8 degrees.
    EXPECT_LT(dot(facing, stand->transform().forward()), 0.9999f);
    // Accepts 42 to 58 degrees, as the view may still be easing towards its goal.
    EXPECT_NEAR(cam->get_component<Camera>()->field_of_view, 50, 8);
}

}  // namespace
}  // namespace pc::test
