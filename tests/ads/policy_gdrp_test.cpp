/*
 * Runs PolicyGDRP in a small two-scene world and checks when it asks for consent, what it stores
 * and when it moves on. With neither key stored, it shows the popup, stops time and waits for a
 * button; the answer writes the preferences and leads to scene 1. With an answer already stored,
 * it shows the loading panel instead and loads scene 1 a frame later. Preferences must be in place
 * before the consent scene loads, since they decide which path is taken.
 */
#include "ads/policy_gdrp.hpp"

#include "platform/ui/button.hpp"
#include "support/counting_prefs.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

namespace pc {
namespace {

// A consent scene at position 0 with the popup's two controls, and a marker scene at 1.
void register_consent_scenes(Engine& engine) {
    engine.scenes().add("consent", [](Scene& s) {
        GameObject& popup = s.create("GDPR_Popup");
        GameObject& accept = s.create("OnUserClickAccept", &popup);
        GameObject& cancel = s.create("OnUserClickCancel", &popup);
        // Popup and loading panel both start hidden, so a test that finds one active knows
        // PolicyGDRP turned it on.
        popup.set_active(false);
        GameObject& loading = s.create("LoadingPanel");
        loading.set_active(false);
        auto& p = s.create("PolicyGDRP").add_component<PolicyGDRP>();
        p.GDPR_Popup = &popup;
        p.LoadingPanel = &loading;
        // The click handlers run long after this builder has returned, so they hold a copy of the
        // Ref.
        Ref<PolicyGDRP> ref(p);
        accept.add_component<Button>().on_click.add("PolicyGDRP.OnUserClickAccept",
                                                    [ref] { ref->OnUserClickAccept(); });
        cancel.add_component<Button>().on_click.add("PolicyGDRP.OnUserClickCancel",
                                                    [ref] { ref->OnUserClickCancel(); });
    });
    engine.scenes().add("next", [](Scene& s) { s.create("NextSceneMarker"); });
}

class PolicyGDRPTest : public ::testing::Test {
protected:
    PolicyGDRPTest() { PolicyGDRP::Instance.reset(); }

    void start(test::TestWorld& world) {
        register_consent_scenes(world.engine);
        world.engine.scenes().load(0);
        world.step();
    }
    // A missing object counts as inactive, so a false result alone does not prove that the object
    // exists.
    static bool active(test::TestWorld& world, std::string_view name) {
        GameObject* g = world.find(name);
        return g && g->active_self();
    }
    static std::string scene(test::TestWorld& world) { return world.engine.active_scene().name(); }
};

TEST_F(PolicyGDRPTest, FirstRunShowsThePopupAtTimeScaleZeroAndWaitsForAnAnswer) {
    test::TestWorld w;
    start(w);
    EXPECT_TRUE(active(w, "GDPR_Popup"));
    EXPECT_FALSE(active(w, "LoadingPanel"));
    EXPECT_EQ(w.engine.time().time_scale(), 0.0f);
    // Ten seconds without an answer must neither change the scene nor write a key.
    w.run_for(10);
    EXPECT_EQ(scene(w), "consent");
    EXPECT_FALSE(w.prefs().has_key("Bool"));
    EXPECT_FALSE(w.prefs().has_key("npa"));
}

// Both answers write Bool=1 and differ only in npa: accept stores 1, cancel stores 0. The exact
// write list also fixes the order, with one save at the end. The popup closes and time resumes
// within the click, while the scene changes at the next step.
TEST_F(PolicyGDRPTest, AnswerStoresBoolAndNpaSavesAtOnceAndLoadsPositionOne) {
    struct Case {
        const char* control;
        int npa;
    };
    for (Case k : {Case{"OnUserClickAccept", 1}, Case{"OnUserClickCancel", 0}}) {
        SCOPED_TRACE(k.control);
        // The fixture constructor runs once per test, not once per pass, so each new world needs
        // its own reset.
        PolicyGDRP::Instance.reset();
        test::TestWorld w;
        test::CountingPrefs prefs(w.prefs());
        // Installed before start() so that the recorder sees every write the scene makes.
        w.engine.set_prefs(prefs);
        start(w);
        ASSERT_TRUE(w.click(k.control));
        EXPECT_EQ(prefs.writes, (std::vector<std::string>{"Bool=1", "npa=" + std::to_string(k.npa), "save"}));
        EXPECT_EQ(PolicyGDRP::Instance->NpaValue, k.npa);
        EXPECT_FALSE(active(w, "GDPR_Popup"));
        EXPECT_FALSE(active(w, "LoadingPanel")) << "the loading panel belongs to the skipping paths only";
        EXPECT_EQ(w.engine.time().time_scale(), 1.0f);
        w.step();
        EXPECT_EQ(scene(w), "next");
        EXPECT_NE(w.find("NextSceneMarker"), nullptr);
        EXPECT_TRUE(PolicyGDRP::Instance) << "kept alive across the load";
    }
}

TEST_F(PolicyGDRPTest, NextRunSkipsThePopupAndGoesThroughTheLoadingPanel) {
    // The process id in the name keeps test processes running at the same time from sharing a
    // file, and a leftover from an earlier run is removed first.
    auto file = std::filesystem::temp_directory_path() / ("pc-consent-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    {
        // The inner scope ends the first world before the second opens the same file, so the
        // values read later come from disk.
        test::TestWorld first;
        first.prefs_store = SqlitePrefs::open(file);
        first.engine.set_prefs(*first.prefs_store);
        start(first);
        ASSERT_TRUE(first.click("OnUserClickAccept"));
    }
    PolicyGDRP::Instance.reset();
    test::TestWorld second;
    second.prefs_store = SqlitePrefs::open(file);
    second.engine.set_prefs(*second.prefs_store);
    EXPECT_EQ(second.prefs().get_int("Bool"), 1);
    EXPECT_EQ(second.prefs().get_int("npa"), 1);
    register_consent_scenes(second.engine);
    second.engine.scenes().load(0);
    // One step reaches the loading panel and the next changes the scene, so the panel can be
    // checked in between.
    second.step();
    EXPECT_FALSE(active(second, "GDPR_Popup"));
    EXPECT_TRUE(active(second, "LoadingPanel"));
    EXPECT_EQ(second.engine.time().time_scale(), 1.0f);
    EXPECT_EQ(PolicyGDRP::Instance->NpaValue, 1);
    second.step();
    EXPECT_EQ(scene(second), "next");
    second.prefs_store.reset();
    // SQLite can leave -wal and -shm files beside the database; removing a name that does not
    // exist is not an error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

// The presence of npa decides, not its value: a stored 0 skips the popup just as 1 does.
TEST_F(PolicyGDRPTest, AStoreWithNpaButNoBoolSkipsThePopupToo) {
    for (int npa : {0, 1}) {
        SCOPED_TRACE(npa);
        PolicyGDRP::Instance.reset();
        test::TestWorld w;
        w.prefs().set_int("npa", npa);
        start(w);
        EXPECT_FALSE(active(w, "GDPR_Popup"));
        EXPECT_TRUE(active(w, "LoadingPanel"));
        EXPECT_EQ(w.engine.time().time_scale(), 1.0f);
        EXPECT_EQ(PolicyGDRP::Instance->NpaValue, npa);
        w.step();
        EXPECT_EQ(scene(w), "next");
        EXPECT_FALSE(w.prefs().has_key("Bool")) << "skipping writes nothing";
    }
}

// Only the extra component goes; its object survives. Time scale still at zero and the unchanged
// scene show that the copy left the waiting popup's state alone.
TEST_F(PolicyGDRPTest, ALaterCopyRemovesOnlyItselfAndLoadsNothing) {
    test::TestWorld w;
    start(w);
    PolicyGDRP* first = PolicyGDRP::Instance.get();
    GameObject& other = w.spawn("Other");
    other.add_component<PolicyGDRP>();
    w.step();
    EXPECT_EQ(PolicyGDRP::Instance.get(), first);
    EXPECT_EQ(other.get_component<PolicyGDRP>(), nullptr);
    EXPECT_FALSE(other.is_destroyed());
    EXPECT_EQ(scene(w), "consent");
    EXPECT_EQ(w.engine.time().time_scale(), 0.0f);
}

}  // namespace
}  // namespace pc
