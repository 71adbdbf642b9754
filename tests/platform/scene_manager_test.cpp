/*
 * Checks how scenes are registered, loaded at once or in slices, and made live. Loads are only
 * requested by the calls; the work and the switch happen in later step() calls, so the tests count
 * frames. An asynchronous load runs one slice a frame, then holds the built scene aside until
 * activation is allowed and the systems are ready to show it. Small components record destruction,
 * awakening and survival in static members, which outlive a single test.
 */
#include "support/test_world.hpp"

#include "platform/system.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

struct Marker final : Component {
    static inline int destroyed = 0;
    void on_destroy() override { ++destroyed; }
};

// Keeps itself alive, and a later copy removes itself.
struct Keeper final : Component {
    // SetUp does not reset this. When tests share a process, they rely on the reference reading as
    // empty once the keeper of an earlier world is gone; otherwise the next test's first keeper
    // would remove itself.
    static inline Ref<Keeper> Instance;
    void awake() override {
        if (Instance) {
            engine().destroy(game_object());
            return;
        }
        Instance = this;
        engine().keep_alive(game_object());
    }
};

struct Probe final : Component {
    static inline bool awoke = false;
    void awake() override { awoke = true; }
};

struct SceneTest : ::testing::Test {
    test::TestWorld w;
    // Refers into w, so it has to be declared after it: members are initialised in order of
    // declaration.
    SceneManager& scenes = w.engine.scenes();
    void SetUp() override {
        // The count is static and would carry over from the previous test.
        Marker::destroyed = 0;
        scenes.add("A", [](Scene& s) {
            s.create("a-object").add_component<Marker>();
            s.create("keeper").add_component<Keeper>();
        });
        // Scenes are numbered in the order they are added, so A is build index 0 and B is 1.
        scenes.add("B", std::vector<SceneSlice>{
                            [](Scene& s) { s.create("b1"); },
                            [](Scene& s) { s.create("b2"); },
                            [](Scene& s) { s.create("b3"); },
                        });
    }
};

TEST_F(SceneTest, DirectLoadSwitchesAtTheStartOfTheNextFrame) {
    scenes.load("A");
    EXPECT_EQ(w.engine.active_scene().name(), "");
    w.step();
    EXPECT_EQ(w.engine.active_scene().name(), "A");
    EXPECT_NE(w.find("a-object"), nullptr);
    scenes.load(1);
    w.step();
    EXPECT_EQ(w.engine.active_scene().name(), "B");
    EXPECT_EQ(w.find("a-object"), nullptr);
    EXPECT_EQ(Marker::destroyed, 1);
}

TEST_F(SceneTest, KeptObjectsSurviveLoadsAndLaterDuplicatesRemoveThemselves) {
    scenes.load("A");
    w.step();
    GameObject* keeper = w.find("keeper");
    ASSERT_NE(keeper, nullptr);
    scenes.load("A");
    // One step to switch and wake the second keeper, and one more, by which its removal must have
    // taken effect.
    w.step(2);
    EXPECT_EQ(w.find("keeper"), keeper);
    // Both scenes are searched, since a kept object and a leftover copy need not be in the same
    // one.
    int keepers = 0;
    for (Scene* s : {&w.engine.active_scene(), &w.engine.persistent_scene()})
        for (GameObject* o : s->all_objects()) keepers += o->name() == "keeper";
    EXPECT_EQ(keepers, 1);
}

TEST_F(SceneTest, AsyncLoadBuildsInSlicesHoldsAtNineTenthsAndSwitchesOnceAllowed) {
    auto load = scenes.load_async("B");
    ASSERT_TRUE(load);
    load->allow_scene_activation = false;
    std::vector<float> progress;
    // Three frames run the three slices, each worth 0.9 / 3 of the progress; the other three show
    // that it stays at 0.9 while activation is held.
    for (int i = 0; i < 6; ++i) {
        w.step();
        progress.push_back(load->progress());
    }
    EXPECT_NEAR(progress[0], 0.3f, 1e-6);
    EXPECT_NEAR(progress[1], 0.6f, 1e-6);
    EXPECT_NEAR(progress[2], 0.9f, 1e-6);
    EXPECT_NEAR(progress[5], 0.9f, 1e-6);
    EXPECT_FALSE(load->is_done());
    EXPECT_EQ(w.engine.active_scene().name(), "");
    load->allow_scene_activation = true;
    w.step();
    EXPECT_TRUE(load->is_done());
    EXPECT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(w.engine.active_scene().name(), "B");
}

TEST_F(SceneTest, TheBuiltSceneShowsOnceItsLastSliceHasRunUntilItGoesLive) {
    EXPECT_FALSE(scenes.loading());
    auto load = scenes.load_async("B");
    load->allow_scene_activation = false;
    EXPECT_TRUE(scenes.loading());
    for (int slices = 1; slices <= 2; ++slices) {
        w.step();
        EXPECT_EQ(scenes.built_scene(), nullptr) << slices << " of 3 slices built";
    }
    w.step();
    const Scene* built = scenes.built_scene();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->name(), "B");
    EXPECT_EQ(built->roots().size(), 3u);
    load->allow_scene_activation = true;
    w.step();
    EXPECT_EQ(scenes.built_scene(), nullptr);
    EXPECT_FALSE(scenes.loading());
    // The scene that goes live is the very object that was built, not a copy, so its address is
    // unchanged.
    EXPECT_EQ(&w.engine.active_scene(), built);
}

// A has a single slice: the first step builds it and the second switches.
TEST_F(SceneTest, AllowedAsyncLoadStillSwitchesOnALaterFrameThanItsLastSlice) {
    auto load = scenes.load_async("A");
    w.step();
    EXPECT_FALSE(load->is_done());
    w.step();
    EXPECT_TRUE(load->is_done());
}

// A system still readying the built scene holds its switch back, frame by frame, and only
// the scene it is asked about is that scene.
TEST_F(SceneTest, AnAllowedSwitchWaitsForEverySystemToBeReadyToShowTheScene) {
    // Counts down one frame at a time, but only while a built scene is waiting. Starting from 3,
    // it refuses the switch on frames 2 and 3 and lets it through on frame 4.
    struct Readying final : System {
        int frames_needed = 3;
        // Mutable because ready_to_show is const yet has to record which scene it was asked about.
        mutable const Scene* asked = nullptr;
        void render(Engine& e) override {
            if (e.scenes().built_scene() && frames_needed > 0) --frames_needed;
        }
        bool ready_to_show(const Scene& next) const override {
            asked = &next;
            return frames_needed == 0;
        }
    } readying;
    w.engine.add_system(readying);
    auto load = scenes.load_async("A");
    w.step();  // built
    const Scene* built = scenes.built_scene();
    ASSERT_NE(built, nullptr);
    for (int frame = 2; frame <= 3; ++frame) {
        w.step();
        EXPECT_FALSE(load->is_done()) << "frame " << frame;
        EXPECT_EQ(readying.asked, built);
    }
    w.step();
    EXPECT_TRUE(load->is_done());
    EXPECT_EQ(&w.engine.active_scene(), built);
    // The system is a local and goes away before the fixture's engine, so it is taken out first.
    w.engine.remove_system(readying);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndNothingChanges) {
    scenes.load("Nowhere");
    EXPECT_EQ(scenes.load_async("Nowhere"), nullptr);
    scenes.load(7);
    w.step();
    EXPECT_EQ(w.engine.active_scene().name(), "");
    // One error from the direct load and one from the asynchronous load, which also returns null.
    EXPECT_EQ(w.log.count(LogLevel::Error, "Nowhere"), 2);
    EXPECT_EQ(w.log.count(LogLevel::Error, "build index 7"), 1);
}

TEST_F(SceneTest, ObjectsBuiltIntoASceneAwakeOnlyWhenItGoesLive) {
    // Static, so an earlier run could have left it true.
    Probe::awoke = false;
    scenes.add("C", [](Scene& s) { s.create("probe").add_component<Probe>(); });
    auto load = scenes.load_async("C");
    load->allow_scene_activation = false;
    // The scene is built on the first of these frames; the other two show that being built does
    // not wake its objects.
    w.step(3);
    EXPECT_FALSE(Probe::awoke);
    load->allow_scene_activation = true;
    w.step();
    EXPECT_TRUE(Probe::awoke);
}

}  // namespace
}  // namespace pc
