/*
 * Checks the percentage text and the loading screen that uses it. The fixture registers a target
 * scene built in ten slices and wires a handler to a text and an image; the tests then step the
 * engine frame by frame and watch the label, the bar and the active scene.
 */
#include "core/load_scene_handler.hpp"

#include "core/load_scene.hpp"
#include "core/percentage_label.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

// The last two cases matter because converting NaN or an out-of-range float to an integer is
// undefined in C++; both must give 0%.
TEST(PercentageLabel, DropsTheFraction) {
    struct Case {
        float fill;
        const char* want;
    };
    for (Case c :
         {Case{0.0f, "0%"}, Case{0.3f, "30%"}, Case{0.456f, "45%"}, Case{0.999f, "99%"}, Case{1.0f, "100%"},
          Case{std::numeric_limits<float>::quiet_NaN(), "0%"}, Case{1e30f, "0%"}})
        EXPECT_EQ(percentage_label(c.fill), c.want) << c.fill;
}

struct LoaderTest : ::testing::Test {
    test::TestWorld w;
    Text* text = nullptr;
    Image* fill = nullptr;
    LoadSceneHandler* handler = nullptr;

    // A target scene of ten slices, so progress can be watched rising.
    void SetUp() override {
        std::vector<SceneSlice> slices(10, [](Scene&) {});
        // MenuRoot comes from the last slice, so finding it later shows that the build ran to its
        // end.
        slices.back() = [](Scene& s) { s.create("MenuRoot"); };
        w.engine.scenes().add("02_MainMenu", slices);
        // The object stays inactive until both references are set, so the handler never runs
        // without them.
        GameObject& loader = w.spawn_inactive("Loader");
        text = &w.spawn("LoadingText", &loader).add_component<Text>();
        fill = &w.spawn("LoadingFillAmount", &loader).add_component<Image>();
        handler = &loader.add_component<LoadSceneHandler>();
        handler->LoadingText = text;
        handler->LoadingFillAmount = fill;
        loader.set_active(true);
    }
};

TEST_F(LoaderTest, ShowsProgressAndLetsTheSceneInAtNineTenths) {
    EXPECT_EQ(LoadSceneHandler::Instance.get(), handler);
    handler->LoadSceneName("02_MainMenu");
    w.step();  // one frame later the load starts
    EXPECT_EQ(text->text, "0%");
    w.step(3);  // three slices built
    // Building counts for nine tenths of the progress: 3 of 10 slices give 0.3 * 0.9 = 0.27.
    EXPECT_EQ(text->text, "27%");
    EXPECT_FLOAT_EQ(fill->fill_amount(), 0.27f);
    w.step(7);  // all ten built: progress 0.9
    EXPECT_EQ(text->text, "100%");
    // The label already reads 100% while the old scene is still active; the switch comes one step
    // later.
    EXPECT_EQ(w.engine.active_scene().name(), "");
    w.step();
    EXPECT_EQ(w.engine.active_scene().name(), "02_MainMenu");
    EXPECT_NE(w.find("MenuRoot"), nullptr);
}

TEST_F(LoaderTest, UnknownSceneEndsTheRoutineWithTheManagersError) {
    handler->LoadSceneName("Nowhere");
    w.step(5);
    EXPECT_EQ(w.engine.routines().live_count(), 0u);
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(w.log.count(LogLevel::Error, "Nowhere"), 1);
}

TEST_F(LoaderTest, StarterSendsThePlayerToTheMainMenu) {
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<LoadSceneHandler> old = handler;
    w.spawn("Starter").add_component<LoadScene>();
    // The test above needs 12 steps from the call to the switch, so 20 leave room for the starter.
    w.step(20);
    EXPECT_EQ(w.engine.active_scene().name(), "02_MainMenu");
    EXPECT_FALSE(old);  // the loader belonged to the scene it left
}

}  // namespace
}  // namespace pc
