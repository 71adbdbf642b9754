#include "ads/google_admob_manager_script.hpp"
#include "ads/plexa_ads_manager.hpp"
#include "ads/policy_gdrp.hpp"
#include "content/scenes.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

class ConsentScene : public ::testing::Test {
protected:
    ConsentScene() {
        PolicyGDRP::Instance.reset();
        GoogleAdmobManagerScript::Instance.reset();
        PlexaAdsManager::Instance.reset();
        register_scenes(w.engine.scenes());
        w.engine.scenes().load(kConsentScene);
        w.step();
    }
    test::TestWorld w;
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
        EXPECT_EQ(b->on_click.labels(), std::vector<std::string>{std::string("PolicyGDRP.") + control});
    }
}

TEST_F(ConsentScene, AcceptMovesOnToTheStartSceneWithTheAdManagersKeptAlive) {
    ASSERT_TRUE(w.press("OnUserClickAccept"));
    w.step();
    EXPECT_EQ(w.engine.active_scene().name(), kStartScene);
    EXPECT_EQ(w.engine.time().time_scale(), 1.0f);
    ASSERT_TRUE(GoogleAdmobManagerScript::Instance);
    ASSERT_TRUE(PlexaAdsManager::Instance);
    EXPECT_TRUE(PolicyGDRP::Instance);
    EXPECT_TRUE(GoogleAdmobManagerScript::Instance->AdLoadingPanel);
    EXPECT_FALSE(GoogleAdmobManagerScript::Instance->AdLoadingPanel->active_self());
    EXPECT_TRUE(PlexaAdsManager::Instance->notReadyText) << "the label lives as long as its manager";
    EXPECT_EQ(GoogleAdmobManagerScript::Instance->bannerID.empty(), false);
}

} // namespace
} // namespace pc
