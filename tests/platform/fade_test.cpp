#include "platform/ui/fade.hpp"

#include "platform/ui/canvas_group.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

TEST(Fade, EachShowingFadesTheGroupInOverRealTimeAlsoWhilePaused) {
    TestWorld w;
    GameObject& panel = w.spawn_inactive("Panel");
    auto& group = panel.add_component<CanvasGroup>();
    panel.add_component<Fade>().seconds = 0.2f;
    w.engine.time().set_time_scale(0);  // a pause panel opens over a stopped game
    panel.set_active(true);
    EXPECT_FLOAT_EQ(group.alpha(), 0);
    w.step(6, 0.02);
    EXPECT_NEAR(group.alpha(), 0.6f, 0.01f);
    w.step(10, 0.02);
    EXPECT_FLOAT_EQ(group.alpha(), 1);
    w.step(100, 0.02);
    EXPECT_FLOAT_EQ(group.alpha(), 1) << "without a length it stays";
    panel.set_active(false);
    panel.set_active(true);
    EXPECT_FLOAT_EQ(group.alpha(), 0) << "shown again, it fades in again";
}

// A one-second fade with quarter-second edges on the game's clock, seen at points of its time,
// twice over.
TEST(Fade, OnGameTimeRisesHoldsAndFallsOverItsLengthEachTimeItIsShown) {
    TestWorld w;
    GameObject& g = w.spawn_inactive("FadeInScreen");
    auto& group = g.add_component<CanvasGroup>();
    auto& f = g.add_component<Fade>();
    f.seconds = f.out_seconds = 0.25f;
    f.length = 1;
    f.game_time = true;
    for (int showing = 0; showing < 2; ++showing) {
        g.set_active(true);
        EXPECT_FLOAT_EQ(group.alpha(), 0) << "shown clear, not at once black";
        struct Point {
            int frames;  // of 1/64 s since the last point
            float alpha;
        };
        for (Point p : {Point{8, 0.5f}, Point{8, 1}, Point{32, 1}, Point{8, 0.5f}, Point{8, 0}}) {
            w.step(p.frames, 1.0 / 64);
            EXPECT_NEAR(group.alpha(), p.alpha, 1e-4f) << showing;
        }
        g.set_active(false);
    }
    // Paused, the game's clock stands and so does the fade.
    w.engine.time().set_time_scale(0);
    g.set_active(true);
    w.step(16, 1.0 / 64);
    EXPECT_FLOAT_EQ(group.alpha(), 0);
}

}  // namespace
}  // namespace pc::test
