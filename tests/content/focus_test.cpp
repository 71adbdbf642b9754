#include "content/scenes.hpp"

#include "support/gameplay_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

TEST(FocusLoss, PausesARideAsEscapeWouldAndNeverResumesAPausedOne) {
    GameplayWorld w;
    w.begin();
    pause_for_focus_loss(w.w.engine);
    EXPECT_TRUE(w.active("GamePausedPanel"));
    w.w.run_for(1.5);
    EXPECT_FLOAT_EQ(w.w.engine.time().time_scale(), 0.0f);
    pause_for_focus_loss(w.w.engine);  // focus lost again while paused
    EXPECT_TRUE(w.active("GamePausedPanel"));
    EXPECT_FLOAT_EQ(w.w.engine.time().time_scale(), 0.0f);
}

TEST(FocusLoss, DoesNothingOutsideTheGameplayScene) {
    TestWorld w;
    pause_for_focus_loss(w.engine);  // no gameplay manager: nothing to pause, nothing breaks
    EXPECT_FLOAT_EQ(w.engine.time().time_scale(), 1.0f);
}

}  // namespace
}  // namespace pc::test
