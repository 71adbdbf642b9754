/*
 * Runs banner views against a local server that supplies the ad list and its images. A manager
 * downloads the list and textures; each view looks up its entry by banner number, shows the
 * texture once its list is ready, and opens the entry's address when pressed. The tests follow
 * that path from download to press, then disturb it with odd addresses, a rebuilt list, empty
 * textures and a number outside the list. Downloads take an unknown number of frames, so tests
 * wait for a condition before they check the result.
 */
#include "crosspromo/qor_handler.hpp"

#include "crosspromo/qor_manager.hpp"
#include "platform/ui/button.hpp"
#include "support/crosspromo_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

// The plain colours of the two sample banners, blue for the first slot and red for the second. One
// pixel is enough to tell which is shown.
constexpr int kBlue = 0x2060a0;
constexpr int kRed = 0xa03030;

class QorHandlerTest : public ::testing::Test {
protected:
    QorHandlerTest() {
        for (int i = 1; i <= 2; ++i)
            world.server.set("/b" + std::to_string(i) + ".png", {200, test::sample_banner(i), "image/png"});
    }

    // Publishes one screen with two slots. The second slot is listed first, so the order in the
    // document differs from the order of the slot ids.
    void serve(const std::string& first_adurl, const std::string& second_adurl) {
        nlohmann::json slots = nlohmann::json::array(
            {{{"slotid", "s1b"}, {"adurl", second_adurl}, {"imgurl", world.server.url("/b2.png?1")}},
             {{"slotid", "s1a"}, {"adurl", first_adurl}, {"imgurl", world.server.url("/b1.png?1")}}});
        world.server.set("/ad/1.json", {200, nlohmann::json{{"slots", slots}}.dump(), "application/json"});
    }
    QOR_Manager& manager(bool rotate = false) {
        GameObject& g = world.w.spawn_inactive("QOR");
        auto& m = g.add_component<QOR_Manager>();
        // The main and the backscreen list read the same document, so views of either kind find
        // the same banners.
        m.QOR_AdURL = m.QOR_AdURL_Backscreen = world.server.url("/ad/1.json");
        m.isAd1 = rotate;
        g.set_active(true);
        return m;
    }
    // The image, handler and button share one object. The button's callback keeps a reference to
    // the handler, so the two have to live and die together.
    QOR_Handler& view(const std::string& name, int banner, bool backscreen) {
        GameObject& g = world.w.spawn_inactive(name);
        g.add_component<RawImage>();
        auto& h = g.add_component<QOR_Handler>();
        h.bannerID = banner;
        h.backscreen_ad = backscreen;
        g.add_component<Button>().on_click.add("QOR_Handler.FncBtnPress", [&h] { h.FncBtnPress(); });
        g.set_active(true);
        return h;
    }
    int shown(QOR_Handler& h) { return test::pixel_colour(h.TextureQor->texture.get()); }

    test::CrossPromoWorld world;
};

TEST_F(QorHandlerTest, StaysInvisibleUntilItsListIsReadyThenShowsTheBanner) {
    serve("market://details?id=com.velmora.a", "market://details?id=com.velmora.b");
    QOR_Handler& h = view("Banner1", 1, false);
    EXPECT_EQ(h.TextureQor->color.a, 0.0f);
    // The manager arrives after the view, so the view has to cope with having no list at all.
    QOR_Manager& m = manager();
    world.w.step();
    EXPECT_EQ(h.TextureQor->color.a, 0.0f);
    EXPECT_FALSE(h.textureSet);
    ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady() && h.textureSet; }));
    EXPECT_EQ(h.TextureQor->color.a, 1.0f);
    EXPECT_EQ(shown(h), kRed);  // fresh install: screen 1 shows its second slot
}

TEST_F(QorHandlerTest, PressBeforeTheListIsReadyOnlyLogs) {
    serve("market://details?id=com.velmora.a", "market://details?id=com.velmora.b");
    view("Banner1", 1, false);
    // The click finds its button even though the view is still transparent, so the handler itself
    // must withstand a press without a manager.
    EXPECT_TRUE(world.w.click("Banner1"));
    EXPECT_TRUE(world.w.log.contains("Banner1: I am clicked."));
    EXPECT_TRUE(world.w.app.opened.empty());
}

// All the addresses carry the same id, so acceptance depends on the scheme alone. Upper-case HTTP
// counts as a web address, and an address without a scheme is refused.
TEST_F(QorHandlerTest, PressOpensOnlyWebAndStoreAddresses) {
    struct Case {
        std::string adurl;
        bool opened;
    };
    const std::vector<Case> cases{{"market://details?id=com.velmora.b", true},
                                  {"https://play.example/store/apps/details?id=com.velmora.b", true},
                                  {"HTTP://play.example/?id=com.velmora.b", true},
                                  {"javascript:alert(1)//id=com.velmora.b", false},
                                  {"file:///etc/passwd?id=com.velmora.b", false},
                                  {"intent://x#id=com.velmora.b", false},
                                  {"id=com.velmora.b", false}};
    for (const auto& c : cases) {
        // The cases share one world, so static state and the record of opened addresses start
        // afresh for each; the objects are destroyed at the end for the same reason.
        test::reset_crosspromo_statics();
        world.w.app.opened.clear();
        serve("market://details?id=com.velmora.a", c.adurl);
        QOR_Manager& m = manager();
        QOR_Handler& h = view("Banner1", 1, false);
        ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady(); }));
        h.FncBtnPress();
        if (c.opened) {
            EXPECT_EQ(world.w.app.opened, std::vector<std::string>{c.adurl});
        } else {
            EXPECT_TRUE(world.w.app.opened.empty()) << c.adurl;
            EXPECT_TRUE(world.w.log.contains("not opening")) << c.adurl;
        }
        world.w.engine.destroy(m.game_object());
        world.w.engine.destroy(h.game_object());
        // Lets a frame pass after the destruction before the next case creates objects with the
        // same names.
        world.w.step();
    }
}

TEST_F(QorHandlerTest, TakesTheNewImageAfterEachRebuildOfItsList) {
    serve("market://details?id=com.velmora.a", "market://details?id=com.velmora.b");
    QOR_Manager& m = manager(true);
    QOR_Handler& h = view("Banner1", 1, false);
    ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady() && h.textureSet; }));
    EXPECT_EQ(shown(h), kRed);
    m.ResetMainBanners();
    // The list may be ready a little before the view has taken its new texture, so both are
    // awaited.
    ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady() && shown(h) == kBlue; }));
    h.FncBtnPress();
    // Image and address must change together: the blue banner belongs to the first slot, and so
    // does this address.
    EXPECT_EQ(world.w.app.opened, std::vector<std::string>{"market://details?id=com.velmora.a"});
}

TEST_F(QorHandlerTest, AnEmptyEntryHidesTheViewInsteadOfDrawingABlankBox) {
    serve("market://details?id=com.velmora.a", "market://details?id=com.velmora.b");
    QOR_Manager& m = manager();
    QOR_Handler& h = view("Banner1", 1, false);
    ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady() && h.textureSet; }));
    ASSERT_EQ(h.TextureQor->color.a, 1.0f);
    // Tries both kinds of empty entry, a null pointer and a texture object that was never given an
    // image.
    for (TexturePtr empty : {TexturePtr{}, std::make_shared<Texture>()}) {
        // Banner numbers start at 1, so Banner1 reads index 0.
        m.Main_BannerTextures[0] = empty;
        h.textureSet = false;  // as after a rebuild of the list
        world.w.step();
        EXPECT_EQ(h.TextureQor->color.a, 0.0f);
        // The old texture must be dropped as well as made transparent, or the view would still
        // hold the previous banner.
        EXPECT_EQ(h.TextureQor->texture, nullptr);
    }
}

TEST_F(QorHandlerTest, BannerNumberOutsideTheListShowsNothingAndOpensNothing) {
    serve("market://details?id=com.velmora.a", "market://details?id=com.velmora.b");
    QOR_Manager& m = manager();
    QOR_Handler& h = view("Banner9", 9, true);
    ASSERT_TRUE(world.run_until([&] { return m.Main_QORReady() && m.Backscreen_QORReady(); }));
    // Nothing is expected to happen, so there is no condition to wait for; a few extra frames give
    // a wrong lookup time to show.
    world.w.step(3);
    EXPECT_EQ(h.TextureQor->texture, nullptr);
    EXPECT_EQ(h.TextureQor->color.a, 0.0f);
    // A press looks up the list on its own, so the number has to be checked there as well as when
    // drawing.
    h.FncBtnPress();
    EXPECT_TRUE(world.w.app.opened.empty());
}

}  // namespace
}  // namespace pc
