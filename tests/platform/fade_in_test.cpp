/*
 * Steps a panel with a CanvasGroup while game time stands still and checks that FadeIn raises
 * alpha by real time: 6 frames of 0.02 s are 0.12 of 0.2 s, so 0.6, and after 16 frames alpha is
 * held at 1.
 */
#include "platform/ui/fade_in.hpp"

#include "platform/ui/canvas_group.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

TEST(FadeIn, EachShowingFadesTheGroupInOverRealTimeAlsoWhilePaused) {
    TestWorld w;
    GameObject& panel = w.spawn_inactive("Panel");
    auto& group = panel.add_component<CanvasGroup>();
    panel.add_component<FadeIn>().seconds = 0.2f;
    w.engine.time().set_time_scale(0);  // a pause panel opens over a stopped game
    panel.set_active(true);
    EXPECT_FLOAT_EQ(group.alpha(), 0);
    w.step(6, 0.02);
    EXPECT_NEAR(group.alpha(), 0.6f, 0.01f);
    w.step(10, 0.02);
    EXPECT_FLOAT_EQ(group.alpha(), 1);
    panel.set_active(false);
    panel.set_active(true);
    EXPECT_FLOAT_EQ(group.alpha(), 0) << "shown again, it fades in again";
}

}  // namespace
}  // namespace pc::test
