/*
 * Checks the garage screen, where the player browses bikes and unlocks them with cash or by
 * watching videos. Each test builds a garage from a short list of bikes, calls its button handlers
 * directly and reads back the labels, the visible objects, the sounds and the preferences. The
 * preferences carry the lasting state: the selected index, an owned flag for a bike and its count
 * of watched videos. Values that the garage should find at startup must therefore be stored before
 * build runs.
 */
#include "menu/vehicle_lock_hander.hpp"

#include "ads/plexa_ads_manager.hpp"
#include "ads/reward_dispatch.hpp"
#include "menu/mainmenu_manager.hpp"
#include "platform/prefs.hpp"
#include "platform/ui/text.hpp"
#include "support/menu_fixture.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

struct GarageTest : ::testing::Test {
    MenuWorld mw;
    TestWorld& w = mw.w;
    Ref<Text> price, number, watch_text, watched, menu_cash;
    Ref<GameObject> notice, play, unlock, watch, container;
    std::vector<Ref<GameObject>> models;
    Ref<VehicleLockHander> garage;

    Ref<Text> text(const char* name) { return w.spawn(name).add_component<Text>(); }
    Ref<GameObject> object(const char* name, bool active = true) {
        GameObject& g = w.spawn(name);
        g.set_active(active);
        return g;
    }

    // Creates the labels and panels, wires them into an inactive garage and only then activates
    // it, so its startup sees complete fields. The step lets that startup finish, and clearing the
    // audio afterwards makes sound counts cover only what the test does.
    VehicleLockHander& build(std::vector<VehicleLockHander::Vehicle> bikes) {
        price = text("VehiclePriceText");
        number = text("CurrentBikeNumberText");
        watch_text = text("WatchAdsToUnlockText");
        watched = text("TotalWatchAds");
        notice = object("NotEnoughCashText", false);
        play = object("PlayButton");
        unlock = object("UnlockPanel");
        watch = object("WatchAdsToUnlock");
        container = object("WatchAdsToUnlockTextContainer");
        GameObject& g = w.spawn_inactive("VehicleLockHander");
        auto& v = g.add_component<VehicleLockHander>();
        for (std::size_t i = 0; i < bikes.size(); ++i) {
            models.push_back(object(("Vehicle" + std::to_string(i)).c_str()));
            // Fills the null model of each entry, which is why the list is moved into the garage
            // only after this loop.
            bikes[i].VehicleObject = models.back();
        }
        v.AllVehicles = std::move(bikes);
        v.VehiclePriceText = price;
        v.CurrentBikeNumberText = number;
        v.WatchAdsToUnlockText = watch_text;
        v.TotalWatchAds = watched;
        v.NotEnoughCashText = notice;
        v.PlayButton = play;
        v.UnlockPanel = unlock;
        v.WatchAdsToUnlock = watch;
        v.WatchAdsToUnlockTextContainer = container;
        g.set_active(true);
        garage = v;
        w.step();
        mw.audio.clear();
        return v;
    }
    void with_menu_cash_label() {
        menu_cash = text("CashText0");
        GameObject& g = w.spawn_inactive("MainmenuManager");
        g.add_component<MainmenuManager>().CashText = {menu_cash};
        g.set_active(true);
    }
    // Owned bike 0, bike 1 for 500 or 3 videos, bike 2 for 900 only.
    static std::vector<VehicleLockHander::Vehicle> three() {
        // The third field is the authored lock and the fourth says whether videos can open it,
        // followed by how many are needed.
        return {{nullptr, 0, false, false, 0}, {nullptr, 500, true, true, 3}, {nullptr, 900, true, false, 0}};
    }
    // The default of -1 tells a selection that was never stored from a stored index 0.
    int stored_selection() { return w.prefs().get_int("VehicleSelected", -1); }
    bool owned_view() { return play->active_self() && !unlock->active_self() && price->text.empty(); }
    // Returns the index of the single visible model, -1 if none is visible and -2 if several are.
    // With models 0 and 2 active, shown becomes 0 and then -2, so a model left on by mistake can't
    // pass for a valid index.
    int shown_model() {
        int shown = -1;
        for (std::size_t i = 0; i < models.size(); ++i)
            if (models[i]->active_self()) shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
};

TEST_F(GarageTest, TextsReadAsPlainNumbers) {
    std::vector<VehicleLockHander::Vehicle> twelve(12, {nullptr, 4500, true, true, 3});
    // Stored before build so the garage opens on index 3, which the label counts from one as 4/12.
    w.prefs().set_int("VehicleSelected", 3);
    build(std::move(twelve));
    EXPECT_EQ(number->text, "4/12");
    EXPECT_EQ(watch_text->text, "Watch 3 Videos To Unlock");
    EXPECT_EQ(watched->text, "0/3");
    EXPECT_EQ(price->text, "4500");
    EXPECT_EQ(shown_model(), 3);
    EXPECT_FALSE(play->active_self());
    EXPECT_TRUE(unlock->active_self());
    EXPECT_TRUE(watch->active_self());
}

TEST_F(GarageTest, BrowsingWrapsBothWaysAndStoresEveryIndex) {
    VehicleLockHander& g = build(three());
    // With three bikes, stepping back from index 0 gives 2, and the next step forward wraps to 0
    // again.
    g.PreviousVehicle();
    EXPECT_EQ(stored_selection(), 2);
    EXPECT_EQ(number->text, "3/3");
    EXPECT_EQ(shown_model(), 2);
    g.NextVehicle();
    EXPECT_EQ(stored_selection(), 0);
    EXPECT_EQ(number->text, "1/3");
    g.NextVehicle();
    EXPECT_EQ(stored_selection(), 1);  // stored even though bike 1 is not owned
    EXPECT_FALSE(play->active_self());
    EXPECT_EQ(mw.sounds("Click"), 3);
}

TEST_F(GarageTest, WithOneBikeBrowsingStaysOnItAndStillClicks) {
    VehicleLockHander& g = build({{nullptr, 0, false, false, 0}});
    // With a single entry both directions wrap to index 0, yet each press still plays its click.
    g.NextVehicle();
    g.PreviousVehicle();
    EXPECT_EQ(stored_selection(), 0);
    EXPECT_EQ(number->text, "1/1");
    EXPECT_EQ(mw.sounds("Click"), 2);
}

TEST_F(GarageTest, CashEqualToThePriceBuysTheBikeAndLeavesNothing) {
    with_menu_cash_label();
    VehicleLockHander& g = build(three());
    g.NextVehicle();
    g.NextVehicle();
    // The stored selection is changed behind the garage's back while bike 2 is on show. The
    // purchase must go by the bike shown and write 2 back.
    w.prefs().set_int("VehicleSelected", 0);
    // Exactly the price of bike 2, so the comparison has to accept equality.
    mw.set_cash(900);
    g.BuyVehicle();
    EXPECT_EQ(mw.cash(), 0);
    EXPECT_EQ(menu_cash->text, "0");
    EXPECT_EQ(stored_selection(), 2);
    EXPECT_EQ(w.prefs().get_int("Vehicle2", 0), 1);
    EXPECT_TRUE(owned_view());
    EXPECT_EQ(mw.sounds("PurchasedSuccessful"), 1);
}

TEST_F(GarageTest, TooLittleCashShowsTheNoticeForAMomentAndChangesNothing) {
    VehicleLockHander& g = build(three());
    g.NextVehicle();
    // One short of the 500 that bike 1 costs.
    mw.set_cash(499);
    g.BuyVehicle();
    EXPECT_TRUE(notice->active_self());
    EXPECT_EQ(mw.sounds("PurchasedFailed"), 1);
    EXPECT_EQ(mw.cash(), 499);
    // Checks for the key itself, since a refused purchase must not even write a 0.
    EXPECT_FALSE(w.prefs().has_key("Vehicle1"));
    // The notice is still up after 1.9 seconds and gone after 2.1, which brackets a display time
    // of about two seconds.
    w.run_for(1.9);
    EXPECT_TRUE(notice->active_self());
    w.run_for(0.2);
    EXPECT_FALSE(notice->active_self());
}

TEST_F(GarageTest, TheThirdVideoUnlocksAndTheCountRunsUpToIt) {
    VehicleLockHander& g = build(three());
    g.NextVehicle();
    EXPECT_EQ(watched->text, "0/3");
    for (const char* expected : {"1/3", "2/3"}) {
        // The reward goes through the dispatcher without naming a bike, so it counts for the one
        // on show, here bike 1.
        EXPECT_TRUE(RewardDispatch::give(kRewardUnlockBike));
        EXPECT_EQ(watched->text, expected);
        EXPECT_FALSE(owned_view());
    }
    RewardDispatch::give(kRewardUnlockBike);
    EXPECT_EQ(w.prefs().get_int("Vehicle1", 0), 1);
    // The count stays at 3 after the unlock instead of being cleared.
    EXPECT_EQ(w.prefs().get_int("VehicleUnlockOnWatchAd1", 0), 3);
    EXPECT_TRUE(owned_view());
    EXPECT_FALSE(watch->active_self());
    EXPECT_FALSE(container->active_self());
    // The player never had any cash, so the 500 price plays no part in a video unlock.
    EXPECT_EQ(mw.cash(), 0);
}

TEST_F(GarageTest, ACountAlreadyAboveTheTotalNeverUnlocks) {
    // The unlock happens when the count reaches the total exactly. Starting at 5, one more video
    // gives 6, which is shown as 6/3 and leaves the bike locked.
    w.prefs().set_int("VehicleUnlockOnWatchAd1", 5);
    VehicleLockHander& g = build(three());
    g.NextVehicle();
    g.AdWatchedToUnlockBike();
    EXPECT_EQ(watched->text, "6/3");
    EXPECT_FALSE(w.prefs().has_key("Vehicle1"));
    EXPECT_FALSE(owned_view());
}

TEST_F(GarageTest, OnlyAStoredOneUnlocksAnAuthoredLock) {
    // Only the value 1 counts as owned; the 2 stored for bike 1 leaves it locked.
    w.prefs().set_int("Vehicle1", 2);
    w.prefs().set_int("Vehicle2", 1);
    VehicleLockHander& g = build(three());
    g.NextVehicle();
    EXPECT_FALSE(owned_view());
    g.NextVehicle();
    EXPECT_TRUE(owned_view());
}

TEST_F(GarageTest, UnlockAllOwnsEveryBikeAndKeepsTheVideoCounts) {
    w.prefs().set_int("VehicleUnlockOnWatchAd1", 2);
    VehicleLockHander& g = build(three());
    g.UnlockAllBikes();
    // Bike 0 gets its flag too, although it was authored without a lock.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.prefs().get_int(VehicleLockHander::VehicleKey(i), 0), 1);
    EXPECT_EQ(w.prefs().get_int("VehicleUnlockOnWatchAd1", 0), 2);
    // Starts on bike 0 and checks before stepping, so the three rounds visit each bike once.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(owned_view()) << i;
        g.NextVehicle();
    }
}

TEST_F(GarageTest, AStoredBikeOutsideTheListFallsBackToTheFirst) {
    // Index 7 doesn't fit a list of three, so the garage logs it and shows index 0.
    w.prefs().set_int("VehicleSelected", 7);
    build(three());
    EXPECT_EQ(number->text, "1/3");
    EXPECT_EQ(shown_model(), 0);
    EXPECT_TRUE(w.log.contains("stored bike 7 is not in the list of 3"));
}

TEST_F(GarageTest, ACashOnlyBikeHidesTheVideoControlsLeftByTheBikeBefore) {
    VehicleLockHander& g = build(three());
    // Bike 1 has to be shown first: its video controls are switched on, and moving to bike 2 must
    // actively switch them off.
    g.NextVehicle();
    EXPECT_TRUE(watch->active_self());
    g.NextVehicle();
    EXPECT_FALSE(watch->active_self());
    EXPECT_FALSE(container->active_self());
    EXPECT_EQ(price->text, "900");
}

TEST_F(GarageTest, WatchingAVideoAsksWithCodeTwoAndChangesNothingYet) {
    GameObject& ads = w.spawn_inactive("PlexaAdsManager");
    auto& video = ads.add_component<PlexaAdsManager>();
    ads.set_active(true);
    VehicleLockHander& g = build(three());
    g.NextVehicle();
    g.WatchAdToUnlockBike();
    // The request only notes which reward is due. Counting waits until the reward is given, so no
    // count key exists yet.
    EXPECT_EQ(video.rewardIndex, kRewardUnlockBike);
    EXPECT_FALSE(w.prefs().has_key("VehicleUnlockOnWatchAd1"));
}

TEST_F(GarageTest, AnEmptyListIsLoggedAndEveryOperationIsSafe) {
    VehicleLockHander& g = build({});
    // These calls have no expectations of their own; the test would fail here if one of them
    // indexed into the empty list and crashed.
    g.NextVehicle();
    g.PreviousVehicle();
    g.BuyVehicle();
    g.AdWatchedToUnlockBike();
    g.UnlockAllBikes();
    EXPECT_TRUE(w.log.contains("the garage has no bikes"));
}

}  // namespace
}  // namespace pc::test
