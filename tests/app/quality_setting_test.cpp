/*
 * Runs QualitySetting in a test engine to check which render quality it offers as a service: the
 * stored level, followed as it changes, or a level from the command line that overrides it.
 */
#include "app/quality_setting.hpp"

#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

using Level = RenderQuality::Level;

TEST(QualitySetting, TheStoredLevelIsReadAtTheFirstFrameAndFollowedWhileTheGameRuns) {
    test::TestWorld w;
    QualitySetting setting(w.engine, std::nullopt, true);
    // Written before the first frame, as a script or the settings menu would.
    w.engine.prefs().set_int(RenderQuality::kPrefKey, 0);
    w.step(1);
    // The pointer is fetched once and read again after each change, so the setting has to update
    // its quality in place and not replace the object.
    const RenderQuality* q = w.engine.service<RenderQuality>();
    ASSERT_EQ(q, &setting.quality());
    EXPECT_EQ(q->level, Level::Low);
    EXPECT_FALSE(q->shadows);
    EXPECT_TRUE(q->dynamic_resolution);
    w.engine.prefs().set_int(RenderQuality::kPrefKey, 1);
    w.step(60);
    EXPECT_EQ(q->level, Level::Medium);
    EXPECT_EQ(q->draw_distance, RenderQuality::preset(Level::Medium).draw_distance);
    w.engine.prefs().set_int(RenderQuality::kPrefKey, 7);  // not a level
    w.step(60);
    EXPECT_EQ(q->level, RenderQuality::kDefault);
}

TEST(QualitySetting, ALevelFromTheCommandLineWinsOverTheStoredOne) {
    test::TestWorld w;
    w.engine.prefs().set_int(RenderQuality::kPrefKey, 2);
    {
        QualitySetting setting(w.engine, Level::Low, false);
        // One step more than the 60 that the test above allows for a stored change to be taken up,
        // so the stored 2 has had its chance to displace Low.
        w.step(61);
        EXPECT_EQ(w.engine.service<RenderQuality>()->level, Level::Low);
        EXPECT_FALSE(w.engine.service<RenderQuality>()->dynamic_resolution);
    }
    EXPECT_EQ(w.engine.service<RenderQuality>(), nullptr) << "gone with the setting";
}

}  // namespace
}  // namespace pc
