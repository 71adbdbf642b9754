/*
 * Checks a QOR_Manager from end to end against a local HTTP server, a movable clock and a cache
 * folder, reading results from its fields, its log, the server's hit counts and the files it
 * leaves. Most tests serve a slot list, start a manager and then run frames until a condition
 * holds, because the downloads finish over several frames. The main list is built from the slots
 * in reverse order and grouped by screen digit, while the backscreen list is flat and shuffled.
 * Each list fetches its own copy of the document, so log and hit counts often come in pairs.
 */
#include "crosspromo/qor_manager.hpp"

#include "support/crosspromo_world.hpp"
#include "support/input_feed.hpp"
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pc {
namespace {

using test::CrossPromoWorld;
using test::HttpTestServer;

// The member order matters, since the tests fill this with plain braces in the order slot id,
// store address, image address.
struct S {
    std::string slotid, adurl, imgurl;
};

// Builds the document in the shape the manager reads. The list starts as an explicit array so that
// no slots give {"slots":[]}; a default json value would be written as null and count as a
// malformed list.
std::string slot_list(const std::vector<S>& slots) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& s : slots)
        list.push_back({{"slotid", s.slotid}, {"adurl", s.adurl}, {"imgurl", s.imgurl}});
    return nlohmann::json{{"slots", list}}.dump();
}

std::string store(const std::string& package) { return "market://details?id=" + package; }

// Colours are 0xRRGGBB values to compare with test::pixel_colour, so a test can tell which banner
// a texture really holds and not only which address it came from.
constexpr int kBlue = 0x2060a0;    // banner1
constexpr int kRed = 0xa03030;     // banner2
constexpr int kGreen = 0x288250;   // banner3
constexpr int kPurple = 0x5a3c96;  // banner4

// The members are public because three_screens, a free function, calls img from outside the class.
class QorFixture : public ::testing::Test {
public:
    // The text stands for the installed packages, separated by commas. Plain TEST_F fixtures use
    // the empty default; derived fixtures pass their own text, as it has to be in place before a
    // manager starts.
    explicit QorFixture(std::string installed = "") : world(std::move(installed)) {
        for (int i = 1; i <= 4; ++i)
            world.server.set("/img/banner" + std::to_string(i) + ".png",
                             {200, test::sample_banner(i), "image/png"});
    }

    // The number after the question mark is the stamp, which becomes part of the cache file name:
    // img(1, 7) ends in /img/banner1.png?7 and is stored as banner1_7.png. The server counts hits
    // by path alone, so all stamps of one banner share a count.
    std::string img(int n, int stamp) {
        return world.server.url("/img/banner" + std::to_string(n) + ".png") + "?" + std::to_string(stamp);
    }
    // May be called again in mid-test to change the answer, but a manager that has kept its list
    // does not see the change until that list is dropped.
    void serve_list(const std::vector<S>& slots) {
        world.server.set("/ad/1.json", {200, slot_list(slots), "application/json"});
    }
    // A manager whose fields the test may set before its first frame.
    QOR_Manager& manager(const std::function<void(QOR_Manager&)>& setup = {}) {
        // The object starts inactive so that adding the component does not yet run it with its
        // default addresses.
        GameObject& g = world.w.spawn_inactive("QOR");
        auto& m = g.add_component<QOR_Manager>();
        m.QOR_AdURL = world.server.url("/ad/1.json");
        m.QOR_AdURL_Backscreen = world.server.url("/ad/1.json");
        // Runs after the two addresses are set, so a test can replace them here as well as change
        // other fields.
        if (setup) setup(m);
        // Has to come last: from here on the manager starts its work with whatever the fields
        // hold.
        g.set_active(true);
        return m;
    }
    // Gives false if the wait ends with either list not ready. Tests in which one list must fail
    // therefore wait for the other list alone.
    bool both_ready(QOR_Manager& m) {
        return world.run_until([&] { return m.Main_QORReady() && m.Backscreen_QORReady(); });
    }
    // Reads the pixels in list order, so the result lines up index by index with Main_BannerURLs.
    std::vector<int> main_colours(QOR_Manager& m) {
        std::vector<int> out;
        for (auto& t : m.Main_BannerTextures) out.push_back(test::pixel_colour(t.get()));
        return out;
    }

    // GoogleTest makes a new fixture object for each test, so server answers, prefs, log, clock
    // and cache files do not carry over between tests.
    CrossPromoWorld world;
};

// Server order: highest screen first. Reversed, screens 1, 2, 3.
std::vector<S> three_screens(QorFixture& f) {
    // The second character of a slot id is its screen. Reversed, the order is s1a, s1b, s2a, s2b,
    // s3a, which gives screens 1 and 2 two slots each and screen 3 one.
    return {{"s3a", store("com.velmora.three"), f.img(3, 1)},
            {"s2b", store("com.velmora.twob"), f.img(2, 1)},
            {"s2a", store("com.velmora.twoa"), f.img(4, 1)},
            {"s1b", store("com.velmora.oneb"), f.img(2, 1)},
            {"s1a", store("com.velmora.onea"), f.img(1, 1)}};
}

// With no stored position and no installed games, screen 1 offers onea at 0 and oneb at 1 and
// shows oneb; screen 2 shows twob in the same way. Screen 3 has a single slot and shows it.
TEST_F(QorFixture, MainListHoldsOneBannerPerScreenInReversedOrderPickingTheSecondSlotOnAFreshInstall) {
    serve_list(three_screens(*this));
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    // Screens with two slots start at position 1: the second eligible slot in reversed order.
    EXPECT_EQ(m.Main_BannerURLs,
              (std::vector<std::string>{store("com.velmora.oneb"), store("com.velmora.twob"),
                                        store("com.velmora.three")}));
    EXPECT_EQ(m.Main_BannerImageURLs, (std::vector<std::string>{img(2, 1), img(2, 1), img(3, 1)}));
    // Two different games share banner 2 here, so red appears twice; the colours follow the slots
    // picked, not the screen numbers.
    EXPECT_EQ(main_colours(m), (std::vector<int>{kRed, kRed, kGreen}));
    EXPECT_GT(m.MainLastUpdated(), 0.0f);
    EXPECT_TRUE(world.w.log.contains("Main QOR marked as ready!"));
    EXPECT_FALSE(world.w.prefs().has_key("QOR_ADSlot_0"));  // no rotation flag set
}

// Screen 1 holds this game beside another one. With this game left out, one slot remains and
// position 0 shows com.velmora.one; had it been counted, position 1 would have picked this game
// instead.
TEST_F(QorFixture, MainListLeavesOutThisGameEvenInTheReRun) {
    serve_list({{"s2a", store("com.velmora.two"), img(3, 1)},
                {"s1b", store("com.Velmora.Driftmoor"), img(2, 1)},
                {"s1a", store("com.velmora.one"), img(1, 1)}});
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    EXPECT_EQ(m.Main_BannerURLs,
              (std::vector<std::string>{store("com.velmora.one"), store("com.velmora.two")}));
    // The backscreen list may promote this game.
    EXPECT_NE(std::find(m.Backscreen_BannerURLs.begin(), m.Backscreen_BannerURLs.end(),
                        store("com.Velmora.Driftmoor")),
              m.Backscreen_BannerURLs.end());
}

class QorInstalledFixture : public QorFixture {
protected:
    // The spaces after the commas must be trimmed, and org.other.x must be dropped, since
    // InstalledApps is expected to hold only the three com.velmora names.
    QorInstalledFixture() : QorFixture("com.velmora.twoa, com.velmora.twob, com.velmora.onea, org.other.x") {}
};

// Screen 2 has both its games installed and so needs the second pass. Screen 1 has one installed
// and one not, which is enough to fill it without that pass.
TEST_F(QorInstalledFixture, ScreenWhoseGamesAreAllInstalledIsReRunWithInstalledGamesOthersStillSkipThem) {
    serve_list(three_screens(*this));
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    EXPECT_EQ(m.InstalledApps(),
              (std::vector<std::string>{"com.velmora.twoa", "com.velmora.twob", "com.velmora.onea"}));
    EXPECT_EQ(world.w.log.count("All games in slot installed (Main) Screen ID: 2"), 1);
    // The same text without the number also counts once, which together with the check before it
    // proves that screen 2 alone was re-run.
    EXPECT_EQ(world.w.log.count("All games in slot installed (Main) Screen ID: "), 1);
    EXPECT_TRUE(world.w.log.contains("(This is a re-run to include apps already installed)"));
    // Screen 1 keeps skipping its installed game (one eligible slot, position 0); screen 2
    // shows installed games again (two slots, position 1).
    EXPECT_EQ(m.Main_BannerURLs,
              (std::vector<std::string>{store("com.velmora.oneb"), store("com.velmora.twob"),
                                        store("com.velmora.three")}));
}

// Three slots sit at positions 0, 1 and 2 as a, b and c. The stored position 2 moves on to 3, past
// the end, so the screen shows position 0 and stores 0.
TEST_F(QorFixture, RotatingScreenWrapsFromTheLastSlotToTheFirstAndStoresIt) {
    serve_list({{"s1c", store("com.velmora.c"), img(3, 1)},
                {"s1b", store("com.velmora.b"), img(2, 1)},
                {"s1a", store("com.velmora.a"), img(1, 1)}});
    // Key 0 belongs to screen 1, the screen that isAd1 sets rotating. It must be written before
    // the manager starts, as the first build already moves on from it.
    world.w.prefs().set_int("QOR_ADSlot_0", 2);
    QOR_Manager& m = manager([](QOR_Manager& q) { q.isAd1 = true; });
    ASSERT_TRUE(both_ready(m));
    EXPECT_EQ(m.Main_BannerURLs, (std::vector<std::string>{store("com.velmora.a")}));
    EXPECT_EQ(world.w.prefs().get_int("QOR_ADSlot_0", -1), 0);

    // Each rebuild moves on by one and is stored.
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        m.ResetMainBanners();
        ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady(); }));
        shown.push_back(m.Main_BannerURLs.at(0));
    }
    // From the stored 0 the rebuilds go to 1, 2 and back to 0, so the pref ends where it began.
    EXPECT_EQ(shown, (std::vector<std::string>{store("com.velmora.b"), store("com.velmora.c"),
                                               store("com.velmora.a")}));
    EXPECT_EQ(world.w.prefs().get_int("QOR_ADSlot_0", -1), 0);
    EXPECT_EQ(world.server.hits("/ad/1.json"), 2);  // once per list; rebuilds reuse the kept list
}

// Without the flag no position is kept, so each build starts as on a fresh install: a at 0, b at
// 1, and b is shown each time.
TEST_F(QorFixture, ScreenWithoutRotationFlagShowsTheSameSlotOnEveryRebuild) {
    serve_list({{"s1b", store("com.velmora.b"), img(2, 1)}, {"s1a", store("com.velmora.a"), img(1, 1)}});
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.Main_BannerURLs, (std::vector<std::string>{store("com.velmora.b")}));
        m.ResetMainBanners();
        ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady(); }));
    }
}

// The key goes down in one frame and up after it.
void tap_g(test::TestWorld& w) {
    // The press is queued for the coming frame through the feed, so it arrives as that frame's own
    // input when step runs it.
    test::InputFeed feed(w.engine);
    feed.next_frame([](Input& in) { in.key_event("g", true); });
    w.step();
    // Released outside the frame so that the key is not still held when later frames run or when
    // the next tap begins.
    w.engine.input().key_event("g", false);
}

TEST_F(QorFixture, GKeyAndTheEightSecondCallRebuildOnlyAReadyMainList) {
    serve_list({{"s1a", store("com.velmora.a"), img(1, 1)}});
    QOR_Manager& m = manager();
    tap_g(world.w);  // the first frame: the list is not ready yet
    EXPECT_FALSE(world.w.log.contains("Resetting main banners"));
    ASSERT_TRUE(both_ready(m));

    tap_g(world.w);
    EXPECT_EQ(world.w.log.count("Resetting main banners"), 1);
    // Images in memory: the rebuild is ready at the end of the same frame.
    EXPECT_EQ(world.w.log.count("Main QOR marked as ready!"), 2);

    // The first reset came from the key, so the second is the timed one. It comes 8 s after the
    // first frame although the key rebuilt the list in between: the key does not restart the
    // timer.
    ASSERT_TRUE(world.run_until([&] { return world.w.log.count("Resetting main banners") == 2; }));
    // First frame at 1/60 s, then 8 s of game time.
    EXPECT_NEAR(world.w.engine.time().time(), 8.0 + 1.0 / 60.0, 0.02);
    ASSERT_TRUE(world.run_until([&] { return world.w.log.count("Resetting main banners") == 3; }));
    // The tolerance of 0.02 s is a little more than one frame of 1/60 s, about 0.0167 s.
    EXPECT_NEAR(world.w.engine.time().time(), 16.0 + 1.0 / 60.0, 0.02);
}

// Screen ids start at 1 and texture indexes at 0, so the included screens 1 and 3 are found at
// indexes 0 and 2.
TEST_F(QorFixture, IncludedScreensGetImagesOthersKeepAnEmptyImage) {
    serve_list({{"s4a", store("com.velmora.d"), img(4, 1)},
                {"s3a", store("com.velmora.c"), img(3, 1)},
                {"s2a", store("com.velmora.b"), img(2, 1)},
                {"s1a", store("com.velmora.a"), img(1, 1)}});
    QOR_Manager& m = manager([](QOR_Manager& q) { q.includedScreenIDs = {1, 3}; });
    ASSERT_TRUE(both_ready(m));
    // Leaving a screen out of includedScreenIDs affects its image only; its address stays in the
    // list, so indexes keep matching screens.
    EXPECT_EQ(m.Main_BannerURLs.size(), 4u);
    ASSERT_EQ(m.Main_BannerTextures.size(), 4u);
    EXPECT_EQ(test::pixel_colour(m.Main_BannerTextures[0].get()), kBlue);
    // The entry is an object of width 0 and not a null pointer, so it can be read without a null
    // check.
    EXPECT_EQ(m.Main_BannerTextures[1]->width, 0);
    EXPECT_EQ(test::pixel_colour(m.Main_BannerTextures[2].get()), kGreen);
    EXPECT_EQ(m.Main_BannerTextures[3]->width, 0);
}

// The two lists treat no slots differently: the main one is finished with nothing in it, while the
// backscreen one reports an error and never turns ready.
TEST_F(QorFixture, EmptySlotsMakeAnEmptyReadyMainListAndABackscreenListThatStaysNotReady) {
    serve_list({});
    QOR_Manager& m = manager();
    ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady(); }));
    EXPECT_TRUE(m.Main_BannerURLs.empty());
    // The backscreen fetch runs beside the main one and may finish later.
    EXPECT_TRUE(world.run_until(
        [&] { return world.w.log.contains("QOR (Backscreen): the slot list offers no game"); }));
    EXPECT_FALSE(m.Backscreen_QORReady());
    EXPECT_EQ(m.GetAdURL(1, false), "");
    EXPECT_EQ(m.GetAdTexture(1, false), nullptr);
}

// The backscreen reads the slots in served order, not reversed. Game a is met first at s2a with
// ref=2, so the later s1a with ref=1 is dropped, although their full addresses differ: it is the
// package name that is compared.
TEST_F(QorFixture, BackscreenListHoldsEachGameOnceFromItsFirstSlotAndShuffles) {
    serve_list({{"s3a", store("com.velmora.d"), img(4, 1)},
                {"s2b", store("com.velmora.c"), img(3, 1)},
                {"s2a", store("com.velmora.a") + "&ref=2", img(3, 1)},
                {"s1b", store("com.velmora.b"), img(2, 1)},
                {"s1a", store("com.velmora.a") + "&ref=1", img(1, 1)}});  // the same game again
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    const std::set<std::string> games{store("com.velmora.a") + "&ref=2", store("com.velmora.b"),
                                      store("com.velmora.c"), store("com.velmora.d")};
    // Collects the distinct orders seen. Using a set makes the shuffle check a matter of counting,
    // without fixing which order comes when.
    std::set<std::vector<std::string>> orders;
    for (int round = 0; round < 12; ++round) {
        ASSERT_EQ(m.Backscreen_BannerURLs.size(), 4u);
        EXPECT_EQ(std::set<std::string>(m.Backscreen_BannerURLs.begin(), m.Backscreen_BannerURLs.end()),
                  games);
        // Addresses and images move together.
        for (std::size_t i = 0; i < 4; ++i)
            if (m.Backscreen_BannerURLs[i] == store("com.velmora.d")) {
                // Checked on one game that has an image of its own, banner 4, so a shuffle that
                // moved only the addresses would show up here.
                EXPECT_EQ(m.Backscreen_BannerImageURLs[i], img(4, 1));
            }
        EXPECT_EQ(m.Backscreen_BannerTextures.size(), 3u);  // only the first three get images
        orders.insert(m.Backscreen_BannerURLs);
        m.ResetBackscreenBanners();
        ASSERT_TRUE(world.run_until([&] { return m.Backscreen_QORReady(); }));
    }
    // Twelve orders are compared. If all 24 orders of four games are equally likely, the chance
    // that all twelve are the same is one in 24 to the power 11.
    EXPECT_GT(orders.size(), 1u);
    // One such line per build: the first one and twelve rebuilds.
    EXPECT_EQ(world.w.log.count("test>>>>>>3"), 13);
}

class QorAllInstalledFixture : public QorFixture {
protected:
    // The trailing comma leaves an empty piece at the end of the text.
    QorAllInstalledFixture() : QorFixture("com.velmora.a,com.velmora.b,") {}
};

// Neither game is left after installed ones are skipped, and 0 is less than 3, so the list is
// built again with them included. Both lists of entries then stop at 2, the number of games on
// offer, and not at the three images a longer list gets.
TEST_F(QorAllInstalledFixture, BackscreenReRunOffersInstalledGames) {
    serve_list({{"s1b", store("com.velmora.b"), img(2, 1)}, {"s1a", store("com.velmora.a"), img(1, 1)}});
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    EXPECT_TRUE(world.w.log.contains("Less than 3 games in slot installed (Backscreen)"));
    EXPECT_EQ(m.Backscreen_BannerURLs.size(), 2u);
    EXPECT_EQ(m.Backscreen_BannerTextures.size(), 2u);
}

TEST_F(QorFixture, SameImageAndStampIsDownloadedOnceForBothListsAndEveryRebuild) {
    serve_list({{"s1a", store("com.velmora.a"), img(1, 7)}});
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    for (int i = 0; i < 3; ++i) {
        m.ResetMainBanners();
        ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady(); }));
    }
    // Both lists may start their image steps before either ends; after that, memory serves.
    EXPECT_LE(world.server.hits("/img/banner1.png"), 2);
    // Taken after both lists have settled, so the comparison below shows exactly whether the
    // backscreen rebuild asked the server again.
    const int first = world.server.hits("/img/banner1.png");
    m.ResetBackscreenBanners();
    ASSERT_TRUE(world.run_until([&] { return m.Backscreen_QORReady(); }));
    EXPECT_EQ(world.server.hits("/img/banner1.png"), first);
    EXPECT_EQ(world.cache_names(), (std::vector<std::string>{"banner1_7.png"}));
    EXPECT_EQ(test::pixel_colour(m.GetAdTexture(1, true).get()), kBlue);
}

// The first manager fills the cache folder and is then destroyed with the images it held, so the
// second must find the picture on disk or download it.
TEST_F(QorFixture, LocalFileSparesTheDownloadInTheNextManagerAndRenewsItsLastWriteTime) {
    serve_list({{"s1a", store("com.velmora.a"), img(1, 7)}});
    {
        QOR_Manager& m = manager();
        ASSERT_TRUE(both_ready(m));
        world.w.engine.destroy(m.game_object());
        world.w.step();
    }
    const int downloads = world.server.hits("/img/banner1.png");
    // Sets the file 1000 ticks back before the clock moves on by 5000. The file is then 6000 ticks
    // old, so a time equal to the clock can only come from the second manager touching it.
    ASSERT_TRUE(world.files.set_last_write_ticks(world.cache_path("banner1_7.png"), world.clock.now - 1000));
    world.clock.now += 5'000;
    QOR_Manager& again = manager();
    ASSERT_TRUE(both_ready(again));
    EXPECT_EQ(world.server.hits("/img/banner1.png"), downloads);
    EXPECT_EQ(world.files.last_write_ticks(world.cache_path("banner1_7.png")), world.clock.now);
    EXPECT_EQ(test::pixel_colour(again.Main_BannerTextures.at(0).get()), kBlue);
    // Whichever of the two fetches gets there first reads the file; the other takes it from memory.
    EXPECT_TRUE(world.w.log.contains("A local file was found and caching is enabled!"));
}

// The stamp is part of the file name, so 17 and 18 are two files; a new stamp neither overwrites
// nor deletes the old one.
TEST_F(QorFixture, NewStampIsANewDownloadAndANewFileTheOldOneStays) {
    serve_list({{"s1a", store("com.velmora.a"), img(1, 17)}});
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    const int before = world.server.hits("/img/banner1.png");
    // Drops the kept list. Otherwise the rebuild would reuse it, with stamp 17, and never see the
    // new answer.
    m.MainRootNode.reset();
    serve_list({{"s1a", store("com.velmora.a"), img(1, 18)}});
    m.ResetMainBanners();
    ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady(); }));
    // Exactly one more download, because only the main list was rebuilt.
    EXPECT_EQ(world.server.hits("/img/banner1.png"), before + 1);
    EXPECT_EQ(world.cache_names(), (std::vector<std::string>{"banner1_17.png", "banner1_18.png"}));
    EXPECT_TRUE(world.w.log.contains("because it's out of date!"));
}

TEST_F(QorFixture, CorruptCachedFileIsDeletedAndFetchedAgainInTheSameStep) {
    serve_list({{"s1a", store("com.velmora.a"), img(1, 3)}});
    // Planted under the very name that img(1, 3) maps to, so the manager finds it before it asks
    // the server.
    ASSERT_TRUE(
        world.files.write_all_bytes(world.cache_path("banner1_3.png"), {'n', 'o', 't', ' ', 'p', 'n', 'g'}));
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    // At least one and not exactly one, since both lists look for the same file and either or both
    // may meet the bad bytes.
    EXPECT_GE(world.w.log.count("is corrupt and will be deleted!"), 1);
    EXPECT_GE(world.server.hits("/img/banner1.png"), 1);
    EXPECT_EQ(test::pixel_colour(m.Main_BannerTextures.at(0).get()), kBlue);
    // Reads the file back in binary mode, so the comparison is byte for byte with no line-end
    // changes. It shows that the good download replaced the bad file and was not just kept in
    // memory.
    std::ifstream in(world.cache_path("banner1_3.png"), std::ios::binary);
    std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(stored, test::sample_banner(1));
}

// UseCaching turns off reading only: the download is still written to the folder, over the old
// bytes.
TEST_F(QorFixture, WithCachingOffAnExistingFileIsIgnoredAndRewritten) {
    serve_list({{"s1a", store("com.velmora.a"), img(1, 3)}});
    ASSERT_TRUE(world.files.write_all_bytes(world.cache_path("banner1_3.png"), {'o', 'l', 'd'}));
    QOR_Manager& m = manager([](QOR_Manager& q) { q.UseCaching = false; });
    ASSERT_TRUE(both_ready(m));
    // The planted bytes are no image either, so reading them would have logged this; its absence
    // shows the file was not even tried.
    EXPECT_FALSE(world.w.log.contains("is corrupt"));
    std::ifstream in(world.cache_path("banner1_3.png"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), test::sample_banner(1));
}

// A file goes when its age is equal to or above the limit. At exactly the limit it is deleted, one
// tick younger it stays; older.dat shows that the file type makes no difference.
TEST_F(QorFixture, CleanUpDeletesFilesUnusedForThirtyDaysToTheTickOncePerManager) {
    serve_list({{"s1a", store("com.velmora.a"), img(1, 1)}});
    const std::int64_t now = world.clock.now;
    const std::int64_t limit = QOR_Manager::kCacheMaxAgeTicks;
    struct Case {
        std::string name;
        // Last write time in ticks, which is what the age is counted from.
        std::int64_t written;
        bool kept;
    };
    const std::vector<Case> cases{{"exactly30days.png", now - limit, false},
                                  {"atickyounger.png", now - limit + 1, true},
                                  {"older.dat", now - limit - 99'999'999, false},
                                  {"fresh.png", now, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(world.files.write_all_bytes(world.cache_path(c.name), {'x'}));
        // Set after the write, since writing a file renews its last write time.
        ASSERT_TRUE(world.files.set_last_write_ticks(world.cache_path(c.name), c.written));
    }
    std::filesystem::create_directories(world.cache_path("sub"));
    ASSERT_TRUE(world.files.write_all_bytes(world.cache_path("sub/deep.png"), {'x'}));
    // Twice the limit old, so only its place in a sub-folder can keep it.
    ASSERT_TRUE(world.files.set_last_write_ticks(world.cache_path("sub/deep.png"), now - 2 * limit));

    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    EXPECT_TRUE(m.CacheCleanedThisSession);
    for (const auto& c : cases) EXPECT_EQ(world.files.exists(world.cache_path(c.name)), c.kept) << c.name;
    EXPECT_TRUE(world.files.exists(world.cache_path("sub/deep.png")));  // sub-folders are not looked into
    EXPECT_TRUE(world.files.exists(world.cache_path("banner1_1.png")));

    // A later rebuild does not clean again, even when files have aged since.
    world.clock.now += limit;
    m.ResetMainBanners();
    ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady(); }));
    // The clock has moved by the full limit, so this file is now as old as exactly30days.png was
    // when it was deleted; a second cleaning would remove it.
    EXPECT_TRUE(world.files.exists(world.cache_path("fresh.png")));
    EXPECT_EQ(world.w.log.count("Cleaning old cache data!"), 1);
}

TEST_F(QorFixture, FailedSlotListDownloadLeavesBothListsNotReadyAndNeverCleans) {
    // No answer is set for this address, so both downloads fail. The setup runs after the default
    // addresses and replaces them.
    QOR_Manager& m = manager([&](QOR_Manager& q) {
        q.QOR_AdURL = world.server.url("/missing.json");
        q.QOR_AdURL_Backscreen = world.server.url("/missing.json");
    });
    ASSERT_TRUE(world.run_until([&] { return world.server.hits("/missing.json") == 2; }));
    // Runs past the 8 s call to show that it neither rebuilds nor fetches while a list is not
    // ready. The result is not needed, as the checks below decide.
    world.run_until([&] { return world.w.engine.time().time() > 9.0; }, 0.1);
    EXPECT_FALSE(m.Main_QORReady());
    EXPECT_FALSE(m.Backscreen_QORReady());
    EXPECT_FALSE(world.w.log.contains("Cleaning old cache data!"));
    EXPECT_EQ(world.server.hits("/missing.json"), 2);  // nothing retries
}

TEST_F(QorFixture, SlowAndTruncatedAnswersFailCleanly) {
    // Builds a world of its own because the limits are given at construction and the fixture's
    // world does not take any.
    CrossPromoWorld quick("", WebLimits{300, 300, 1u << 20});
    quick.server.set("/ad/1.json",
                     {200, slot_list({{"s1a", store("com.velmora.a"), quick.server.url("/cut.png?1")}}),
                      "application/json"});
    quick.server.set("/slow.json", {200, "{\"slots\":[]}", "application/json", 2000});
    // The last value cuts the answer short, so the status is 200 but the body is not the whole
    // picture.
    quick.server.set("/cut.png", {200, test::sample_banner(1), "image/png", 0, true});
    GameObject& g = quick.w.spawn_inactive("QOR");
    auto& m = g.add_component<QOR_Manager>();
    m.QOR_AdURL = quick.server.url("/ad/1.json");
    m.QOR_AdURL_Backscreen = quick.server.url("/slow.json");
    g.set_active(true);
    // The truncated image is an error on a web download: logged, stored and shown as empty.
    ASSERT_TRUE(quick.run_until([&] { return m.Main_QORReady(); }));
    EXPECT_TRUE(quick.w.log.contains("QOR Image (Main) Error: "));
    EXPECT_EQ(m.Main_BannerTextures.at(0)->width, 0);
    // The slow list times out: the backscreen list stays not ready.
    quick.run_until([&] { return quick.w.engine.time().real_time() > 1.5; }, 0.05);
    EXPECT_FALSE(m.Backscreen_QORReady());
}

struct BadList {
    // Becomes the end of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    std::string document;
    // A piece of the expected log text, so the case checks that the right reason was given and not
    // only that the list was refused.
    const char* error;
};

// Not based on QorFixture, so the test sets up its own world and manager.
class QorBadListTest : public ::testing::TestWithParam<BadList> {};

TEST_P(QorBadListTest, IsLoggedAndBothListsStayNotReady) {
    CrossPromoWorld world;
    world.server.set("/ad/1.json", {200, GetParam().document, "application/json"});
    GameObject& g = world.w.spawn_inactive("QOR");
    auto& m = g.add_component<QOR_Manager>();
    m.QOR_AdURL = world.server.url("/ad/1.json");
    m.QOR_AdURL_Backscreen = world.server.url("/ad/1.json");
    g.set_active(true);
    // Each list parses its own download, so each has to report the error; the two may come in
    // different frames.
    ASSERT_TRUE(world.run_until([&] { return world.w.log.count(LogLevel::Error, "QOR (Main)") > 0; }));
    ASSERT_TRUE(world.run_until([&] { return world.w.log.count(LogLevel::Error, "QOR (Backscreen)") > 0; }));
    // A few more frames give a list that was wrongly accepted the time to turn ready.
    world.w.step(5);
    EXPECT_FALSE(m.Main_QORReady());
    EXPECT_FALSE(m.Backscreen_QORReady());
    EXPECT_TRUE(world.w.log.contains(GetParam().error));
}

const std::string kImg = "http://127.0.0.1:1/b.png";

// The cases go from text that is not JSON, through a wrong outer shape and wrong slot members, to
// bad slot ids. The screen digit is the second character: "sxa" has a letter there and "a" has
// nothing, and both get the same message. The last case nests 5000 arrays, which must end in a
// logged error and not in unbounded recursion.
INSTANTIATE_TEST_SUITE_P(
    Documents, QorBadListTest,
    ::testing::Values(
        BadList{"NotJson", "<html>oops</html>", "not JSON"},
        BadList{"NoSlots", "{\"slot\":[]}", "no \"slots\" array"},
        BadList{"SlotsNotArray", "{\"slots\":{}}", "no \"slots\" array"},
        BadList{"MemberMissing", "{\"slots\":[{\"slotid\":\"s1a\",\"adurl\":\"a=b\"}]}",
                "\"imgurl\" is missing"},
        BadList{"MemberWrongType", "{\"slots\":[{\"slotid\":11,\"adurl\":\"a=b\",\"imgurl\":\"x\"}]}",
                "\"slotid\" is missing or not a string"},
        BadList{"SlotNotObject", "{\"slots\":[7]}", "not an object"},
        BadList{"SlotIdWithoutDigit", "{\"slots\":[{\"slotid\":\"sxa\",\"adurl\":\"a=b\",\"imgurl\":\"x\"}]}",
                "has no screen digit"},
        BadList{"SlotIdTooShort", "{\"slots\":[{\"slotid\":\"a\",\"adurl\":\"a=b\",\"imgurl\":\"x\"}]}",
                "has no screen digit"},
        BadList{"DeepNesting", "{\"slots\":[" + std::string(5000, '[') + std::string(5000, ']') + "]}",
                "nested too deeply"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QorFixture, ScreensOutOfOrderStopTheMainListAndTheBackscreenStillWorks) {
    // Reversed: screen 1, then 3 (a gap), so record 3 - 1 would not exist.
    serve_list({{"s3a", store("com.velmora.c"), img(3, 1)}, {"s1a", store("com.velmora.a"), img(1, 1)}});
    QOR_Manager& m = manager();
    // The backscreen list does not group by screen, so the gap means nothing to it and it is the
    // one to wait for.
    ASSERT_TRUE(world.run_until([&] { return m.Backscreen_QORReady(); }));
    EXPECT_FALSE(m.Main_QORReady());
    EXPECT_TRUE(world.w.log.contains("screen 3 follows screen 1"));
}

// Records are found at screen number minus one, so screen 0 would ask for index -1. It comes first
// here because the list is read in reverse.
TEST_F(QorFixture, ScreenZeroStopsTheMainList) {
    serve_list({{"s2a", store("com.velmora.b"), img(2, 1)}, {"s0a", store("com.velmora.a"), img(1, 1)}});
    QOR_Manager& m = manager();
    ASSERT_TRUE(world.run_until([&] { return m.Backscreen_QORReady(); }));
    EXPECT_FALSE(m.Main_QORReady());
    EXPECT_TRUE(world.w.log.contains("screen 0 is not a screen"));
}

// Reversed, the screens run 1, 2, 1. Each slot must belong to the same screen as the one before it
// or to the next, so going back is refused just like a gap.
TEST_F(QorFixture, ScreensRevisitedAreOutOfOrderToo) {
    serve_list({{"s1b", store("com.velmora.c"), img(3, 1)},
                {"s2a", store("com.velmora.b"), img(2, 1)},
                {"s1a", store("com.velmora.a"), img(1, 1)}});
    QOR_Manager& m = manager();
    ASSERT_TRUE(world.run_until([&] { return m.Backscreen_QORReady(); }));
    EXPECT_FALSE(m.Main_QORReady());
    EXPECT_TRUE(world.w.log.contains("screen 1 follows screen 2"));
}

// The package name is taken from after the equals sign, and only when two slots are compared. The
// bad address is the first one served, so it is stored first and the error comes when the second
// slot is checked against it. The main list accepts the same address.
TEST_F(QorFixture, BackscreenAddressWithoutEqualsStopsTheBackscreenListWhenALaterSlotIsCompared) {
    serve_list(
        {{"s2a", "https://example.invalid/nogame", img(2, 1)}, {"s1a", store("com.velmora.a"), img(1, 1)}});
    QOR_Manager& m = manager();
    ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady(); }));
    world.w.step(5);
    EXPECT_FALSE(m.Backscreen_QORReady());
    EXPECT_TRUE(world.w.log.contains("has no \"=\" before its package name"));
}

// The first address has encoded separators and a very long name, the second has backslashes, which
// separate folders on Windows. Only the second has an answer set, so it is the one that can leave
// a file.
TEST_F(QorFixture, HostileImageNamesAreStoredUnderSafeNamesInsideTheDataFolder) {
    serve_list({{"s1a", store("com.velmora.a"),
                 world.server.url("/img/..%2F..%2Fevil") + std::string(300, 'x') + "?1"},
                {"s1b", store("com.velmora.b"), world.server.url("/img/a\\..\\..\\b.png?2")}});
    for (const char* path : {"/img/a\\..\\..\\b.png"})
        world.server.set(path, {200, test::sample_banner(2), "image/png"});
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    const auto names = world.cache_names();
    ASSERT_FALSE(names.empty());
    for (const auto& n : names) {
        // A name that cannot be used as it stands is replaced by one with this prefix and at most
        // 40 characters, far below the 300 of the first address.
        EXPECT_TRUE(n.starts_with("qor_")) << n;
        EXPECT_LE(n.size(), 40u) << n;
    }
    EXPECT_TRUE(world.w.log.contains("is not a safe file name"));
    // Nothing was written beside the data folder.
    std::vector<std::string> outside;
    // The cache lives under "files", so anything else in this folder would have been written
    // outside it.
    for (const auto& e : std::filesystem::directory_iterator(world.data_dir))
        if (e.path().filename() != "files") outside.push_back(e.path().string());
    EXPECT_TRUE(outside.empty());
}

TEST_F(QorFixture, AServedListCannotHaveLocalFilesReadIntoTheCache) {
    const std::string secret = world.data_dir + "/../secret.png";
    // A real picture, so if it stays out of the cache the reason is the address and not a failure
    // to decode it.
    test::write_file(secret, test::sample_banner(1));
    // The scheme is written in both cases because a check for lower case alone would let the
    // second one through.
    serve_list({{"s1a", store("com.velmora.a"), "file://" + secret},
                {"s1b", store("com.velmora.b"), "FILE://" + secret + "?2"}});
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    EXPECT_TRUE(world.cache_names().empty());
    // A refused image leaves an empty texture, for which pixel_colour gives -1, and the list still
    // turns ready.
    for (const auto& t : m.Backscreen_BannerTextures) EXPECT_EQ(test::pixel_colour(t.get()), -1);
    EXPECT_GE(world.w.log.count(LogLevel::Error, "names images on servers only"), 2);
}

// The first two answers carry good pictures under status 404 and 304, so the status alone must
// rule them out. The next two have status 200, so there the body must: one is empty and one is
// text.
TEST_F(QorFixture, OnlyAnswersThatAreImagesBecomeBannerFiles) {
    world.server.set("/img/gone.png", {404, test::sample_banner(1), "image/png"});
    world.server.set("/img/moved.png", {304, test::sample_banner(2), "image/png"});
    world.server.set("/img/empty.png", {200, "", "image/png"});
    world.server.set("/img/text.png", {200, "<html>not an image</html>", "text/html"});
    serve_list({{"s1a", store("com.velmora.a"), world.server.url("/img/gone.png?1")},
                {"s1b", store("com.velmora.b"), world.server.url("/img/moved.png?1")},
                {"s1c", store("com.velmora.c"), world.server.url("/img/empty.png?1")},
                {"s1d", store("com.velmora.d"), world.server.url("/img/text.png?1")},
                {"s1e", store("com.velmora.e"), img(3, 1)}});
    // Raised to 5 so that the backscreen tries the image of all five games; otherwise some bad
    // answers might not be requested, depending on the shuffle.
    QOR_Manager& m = manager([](QOR_Manager& q) { q.Backscreen_AdLimit = 5; });
    ASSERT_TRUE(both_ready(m));
    EXPECT_EQ(world.cache_names(), std::vector<std::string>{"banner3_1.png"});
    EXPECT_FALSE(m.CachedURLs.contains(world.server.url("/img/gone.png")));
    EXPECT_GE(world.w.log.count(LogLevel::Warning, "nothing is cached"), 4);
}

TEST_F(QorFixture, ImageAddressesWithControlCharactersAreNeverFetched) {
    // The line break would begin a new header line if the address went into an HTTP request
    // unchanged.
    serve_list({{"s1a", store("com.velmora.a"), img(1, 1) + "\r\nX-Evil: 1"},
                {"s1b", store("com.velmora.b"), world.server.url("/img/banner2.png\t?1")},
                {"s1c", store("com.velmora.c"), world.server.url("/img/banner3.png\xc2\x85?1")}});
    QOR_Manager& m = manager([](QOR_Manager& q) { q.Backscreen_AdLimit = 3; });
    ASSERT_TRUE(both_ready(m));
    EXPECT_TRUE(world.cache_names().empty());
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(world.server.hits("/img/banner" + std::to_string(n) + ".png"), 0);
}

// The list has 5000 slots against the 4096 allowed. It is refused as a whole and not cut down to
// the first 4096, which the zero image hits show.
TEST_F(QorFixture, AListWithMoreSlotsThanAllowedIsRefusedWhole) {
    std::string list = "{\"slots\":[";
    const std::string padding(200, 'x');
    // Ids run from s10 to s19, so the screen digit is 1 throughout and neither the ids nor the
    // screen order can cause the refusal. The padding alone adds 5000 times 200, or 1,000,000
    // bytes.
    for (int i = 0; i < 5000; ++i)
        list += std::string(i ? "," : "") + R"({"slotid":"s1)" + std::to_string(i % 10) + R"(","adurl":")" +
                store("com.velmora.g") + R"(","imgurl":")" + img(1, 1) + "&padding=" + padding + "\"}";
    list += "]}";
    world.server.set("/ad/1.json", {200, list, "application/json"});
    QOR_Manager& m = manager();
    ASSERT_TRUE(world.run_until([&] { return world.w.log.count(LogLevel::Error, "bad slot list") >= 2; }));
    EXPECT_GE(world.w.log.count("more than the 4096 a list may have"), 2);
    EXPECT_FALSE(m.Main_QORReady());
    EXPECT_FALSE(m.Backscreen_QORReady());
    EXPECT_EQ(world.server.hits("/img/banner1.png"), 0);
}

TEST_F(QorFixture, QueriesLogTheirLinesAndReturnNothingOutsideTheList) {
    serve_list({{"s2a", store("com.velmora.b"), img(2, 1)}, {"s1a", store("com.velmora.a"), img(1, 1)}});
    QOR_Manager& m = manager();
    ASSERT_TRUE(both_ready(m));
    // Cleared so that the lines checked below can come only from the queries and not from the
    // start-up.
    world.w.log.clear();
    // Banner indexes start at 1. Index 2 is the second entry in reversed order, which is screen 2
    // with banner 2.
    EXPECT_EQ(test::pixel_colour(m.GetAdTexture(2, false).get()), kRed);
    EXPECT_TRUE(world.w.log.contains("GetAdTexture requested! bannerIndex:2, isBackscreen:False"));
    EXPECT_TRUE(world.w.log.contains("COUNT IS>>>>>>>>>>>>>>2"));  // the backscreen count
    EXPECT_EQ(m.GetAdURL(1, false), store("com.velmora.a"));
    EXPECT_TRUE(world.w.log.contains("BannerIndex>>>>>>>>>>>1"));
    // The valid indexes are 1 and 2, so these cover zero, a negative number, the first one past
    // the end and one far beyond.
    for (int bad : {0, -1, 3, 1000}) {
        EXPECT_EQ(m.GetAdURL(bad, false), "");
        EXPECT_EQ(m.GetAdTexture(bad, true), nullptr);
    }
}

TEST_F(QorFixture, ProcessRequestSendsTheRequestAndEndsItsRoutineOnceAnswered) {
    serve_list({});
    world.server.set("/ping", {200, "pong", "text/plain", 50});
    QOR_Manager& m = manager();
    ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady(); }));
    // Gives routines from the start-up a few frames to end, so that they do not change the count
    // during the check.
    world.w.step(3);
    const auto baseline = world.w.engine.routines().live_count();
    m.ProcessRequest(world.server.url("/ping"));
    // The answer is held back by 50, so the routine is still waiting when this line counts it.
    EXPECT_EQ(world.w.engine.routines().live_count(), baseline + 1);
    ASSERT_TRUE(world.run_until([&] { return world.w.engine.routines().live_count() == baseline; }));
    EXPECT_EQ(world.server.hits("/ping"), 1);
}

// A Java side whose plugin answers each prefix with a fixed text.
class AnsweringBridge final : public JavaBridge {
public:
    std::map<std::string, std::string> answers;
    // This and the two lookups below return plain fixed values, just enough for the caller to get
    // as far as asking for the strings.
    int attach_current_thread() override { return 0; }
    JavaRef find_class(std::string_view) override { return JavaRef{1}; }
    JavaRef get_static_object_field(JavaRef, std::string_view) override { return JavaRef{2}; }
    std::optional<std::string> call_static_string(JavaRef, std::string_view,
                                                  const std::vector<JavaArg>& args) override {
        // The prefix is the second argument of the call; at() and std::get throw if the call ever
        // has fewer arguments or another type there.
        auto it = answers.find(std::get<std::string>(args.at(1)));
        // An unknown prefix gives no value at all, which is not the same as an empty text.
        return it == answers.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    int call_static_int(JavaRef, std::string_view, const std::vector<JavaArg>&) override { return 0; }
    void call_static_void(JavaRef, std::string_view, const std::vector<JavaArg>&) override {}
    float screen_dpi() const override { return 0; }
};

// The one-character answer yields no package but is logged, and reading goes on to the next
// prefix. The second answer has spaces at both ends and a trailing comma, and must still give just
// two clean names.
TEST_F(QorFixture, PackageAnswersAreReadInOrderAndAOneCharacterAnswerIsLogged) {
    AnsweringBridge java;
    java.answers = {{"com.velmora.", "x"}, {"com.qastel.", " com.qastel.a,com.qastel.b, "}};
    // Has to be registered before the manager's first frame, since the packages are read then.
    world.w.engine.set_service<JavaBridge>(&java);
    serve_list({});
    QOR_Manager& m = manager();
    world.w.step();  // the first frame reads the packages
    EXPECT_EQ(world.w.log.count(LogLevel::Info, "Installed package array length was 0"), 1);
    EXPECT_EQ(m.InstalledApps(), (std::vector<std::string>{"com.qastel.a", "com.qastel.b"}));
}

// With no answers set, each prefix gets no value. That is logged with different words from the
// one-character answer, and the last check keeps the two cases apart.
TEST_F(QorFixture, MissingPackageAnswersLeaveTheInstalledListEmpty) {
    AnsweringBridge java;
    world.w.engine.set_service<JavaBridge>(&java);
    serve_list({});
    QOR_Manager& m = manager();
    world.w.step();
    EXPECT_TRUE(m.InstalledApps().empty());
    EXPECT_TRUE(world.w.log.contains("Installed package list was null or empty!"));
    EXPECT_FALSE(world.w.log.contains("Installed package array length was 0"));
}

TEST(QorDefaults, ShippedSampleListBuildsBothListsFromFiles) {
    // The installed game is still expected as the third main entry: a screen with nothing but
    // installed games shows them in the re-run.
    CrossPromoWorld world("com.qastel.lanternlane,");
    // Spawned active and without any setup, so the manager runs on the addresses it ships with.
    GameObject& g = world.w.spawn("QOR");
    auto& m = g.add_component<QOR_Manager>();
    EXPECT_TRUE(m.QOR_AdURL.ends_with("/ad/1.json"));
    ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady() && m.Backscreen_QORReady(); }));
    // Screen 1 leaves out this game and the installed one; screen 2 starts at its second slot.
    EXPECT_EQ(m.Main_BannerURLs, (std::vector<std::string>{"market://details?id=com.velmora.harborrun",
                                                           "market://details?id=com.velmora.quarrytrucks",
                                                           "market://details?id=com.qastel.lanternlane"}));
    // An image that failed to load would have width 0, so this shows that all the sample pictures
    // were really read.
    for (auto& t : m.Main_BannerTextures) EXPECT_EQ(t->width, 320);
    EXPECT_EQ(m.Backscreen_BannerTextures.size(), 3u);
}

}  // namespace
}  // namespace pc
