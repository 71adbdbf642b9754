#include "world/fade_in_out.hpp"

#include "platform/ui/canvas_group.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

// A one-second fade with quarter-second edges, seen at points of its time, twice over.
TEST(FadeInOut, RisesHoldsAndFallsOverItsTimeEachTimeItIsShown) {
    test::TestWorld w;
    GameObject& g = w.spawn_inactive("FadeInScreen");
    auto& group = g.add_component<CanvasGroup>();
    auto& f = g.add_component<FadeInOut>();
    f.FadeInSeconds = f.FadeOutSeconds = 0.25f;
    f.LengthSeconds = 1;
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
}

}  // namespace
}  // namespace pc
