/*
 * Drives the consent popup through the registered scenes and ad managers, with a scripted video
 * ads SDK in place of a live one. The fixture builds the ad managers first and then loads the
 * consent scene, so a test begins with the popup open and game time stopped. From there the tests
 * look objects up by name, check or press them, and read the shared Instance handles to see which
 * managers outlive a scene change.
 */
#include "ads/google_admob_manager_script.hpp"
#include "ads/plexa_ads_manager.hpp"
#include "ads/policy_gdrp.hpp"
#include "content/ad_managers.hpp"
#include "content/scenes.hpp"
#include "core/player_settings.hpp"
#include "core/scene_names.hpp"
#include "platform/screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "support/screen_fit.hpp"
#include "support/scripted_ads.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

class ConsentScene : public ::testing::Test {
protected:
    ConsentScene() {
        // These handles are static, so a test in the same process would otherwise begin with
        // whatever the one before left in them.
        PolicyGDRP::Instance.reset();
        GoogleAdmobManagerScript::Instance.reset();
        PlexaAdsManager::Instance.reset();
        // Set before the managers are made, so that their initialisations land in video.inits,
        // which later tests count.
        w.engine.set_service<VideoAdsSdk>(&video);
        register_scenes(w.engine.scenes());
        create_ad_managers(w.engine);  // as start-up does, before the first scene
        w.engine.scenes().load(scene_names::kConsent);
        w.step();
    }
    test::TestWorld w;
    test::ScriptedVideoAds video;
};

TEST_F(ConsentScene, AsksOnFirstRunWithTheControlsBoundToTheConsentComponent) {
    GameObject* popup = w.find("GDPR_Popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->active_in_hierarchy());
    EXPECT_EQ(w.engine.time().time_scale(), 0.0f);
    for (const char* control : {"OnUserClickAccept", "OnUserClickCancel"}) {
        GameObject* g = w.find(control);
        ASSERT_NE(g, nullptr) << control;
        auto* b = g->get_component<Button>();
        ASSERT_NE(b, nullptr) << control;
        // Comparing the whole list means that a second operation bound to the button fails as
        // surely as a missing one.
        EXPECT_EQ(b->on_click.labels(), std::vector<std::string>{std::string("PolicyGDRP.") + control});
    }
}

// The consent popup's two answers lie inside the player's safe margin and clear of a banner
// strip, each taking a click at its centre, at both screen shapes.
TEST_F(ConsentScene, TheAnswersFitInsideTheSafeMarginAboveABanner) {
    test::banner_strip(w.engine);
    GameObject* popup = w.find("GDPR_Popup");
    ASSERT_NE(popup, nullptr);
    for (float inset : {0.0f, PlayerSettings::kSafeAreas.back()})
        for (auto [width, height] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
            Screen screen{width, height};
            screen.safe_inset = inset;
            w.engine.set_service<Screen>(&screen);
            EXPECT_EQ(test::expect_controls_fit(w.engine, *popup, width, height,
                                                test::room_above_banner(width, height, inset)),
                      2)
                << inset;
            // The screen is a local of this pass, so the engine must drop its pointer before the
            // pass ends.
            w.engine.set_service<Screen>(nullptr);
        }
}

TEST_F(ConsentScene, AcceptMovesOnToTheStartSceneWithTheStartUpAdManagersKeptAlive) {
    ASSERT_TRUE(w.press("OnUserClickAccept"));
    w.step();
    EXPECT_EQ(w.engine.active_scene().name(), scene_names::kStart);
    EXPECT_EQ(w.engine.time().time_scale(), 1.0f);
    ASSERT_TRUE(GoogleAdmobManagerScript::Instance);
    ASSERT_TRUE(PlexaAdsManager::Instance);
    EXPECT_TRUE(PolicyGDRP::Instance);
    EXPECT_TRUE(GoogleAdmobManagerScript::Instance->AdLoadingPanel);
    EXPECT_FALSE(GoogleAdmobManagerScript::Instance->AdLoadingPanel->active_self());
    EXPECT_TRUE(PlexaAdsManager::Instance->notReadyText) << "the label lives as long as its manager";
    EXPECT_FALSE(GoogleAdmobManagerScript::Instance->bannerID.empty());
    EXPECT_EQ(video.inits.size(), 1u) << "one manager, initialised once";
}

TEST_F(ConsentScene, AdManagersBuiltIntoASceneAwakeWithTheirFieldsSet) {
    w.engine.scenes().add("with ads", [](Scene& s) { build_ad_managers(s); });
    w.engine.scenes().load("with ads");
    w.step();
    // One initialisation comes from the fixture and one from this scene's copy, 1 + 1 = 2, though
    // a single manager of each type is left afterwards.
    EXPECT_EQ(video.inits.size(), 2u) << "the later copy initialises once more, then goes";
    EXPECT_EQ(w.engine.find_objects_of_type<PlexaAdsManager>().size(), 1u);
    EXPECT_EQ(w.engine.find_objects_of_type<GoogleAdmobManagerScript>().size(), 1u);
}

}  // namespace
}  // namespace pc
