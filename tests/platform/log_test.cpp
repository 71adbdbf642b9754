/*
 * Checks that log lines are formatted, filtered by the trace switch and delivered to the innermost
 * active sink. Captures and counters take over the output while they live and hand it back when
 * destroyed, so they must nest.
 */
#include "platform/log.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(Log, CaptureKeepsLevelAndTextAndRestoresThePreviousSink) {
    LogCapture outer;
    {
        LogCapture inner;
        log_warning("banner {} failed: {}", 3, "timeout");
        ASSERT_EQ(inner.lines().size(), 1u);
        EXPECT_EQ(inner.lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(inner.lines()[0].text, "banner 3 failed: timeout");
    }
    log_info("after");
    EXPECT_EQ(outer.count("after"), 1);
    // The inner capture kept the banner line to itself.
    EXPECT_EQ(outer.count("banner"), 0);
}

TEST(Log, TraceChannelWritesNothingUnlessSwitchedOn) {
    LogCapture log;
    log_trace("hidden {}", 1);
    set_trace_enabled(true);
    log_trace("shown {}", 2);
    // Switched off again so that later tests in the same process do not inherit it.
    set_trace_enabled(false);
    EXPECT_EQ(log.count("hidden"), 0);
    EXPECT_EQ(log.count(LogLevel::Trace, "shown 2"), 1);
}

TEST(Log, ACounterCountsTheLinesOfEachWatchedTextAndHandsThemBack) {
    LogCapture outer;
    {
        LogCounter counter({"banner", "failed: timeout", "never"});
        // Odd numbers end in "timeout", giving 500 of 1000. Such a line counts for both watched
        // texts it contains.
        for (int i = 0; i < 1000; ++i) log_warning("banner {} failed: {}", i, i % 2 ? "timeout" : "404");
        log_info("unrelated");
        EXPECT_EQ(counter.count("banner"), 1000);
        EXPECT_EQ(counter.count("failed: timeout"), 500);
        EXPECT_EQ(counter.count("never"), 0);
        EXPECT_EQ(counter.count("unrelated"), 0) << "not watched";
        EXPECT_EQ(outer.count("banner"), 0);
    }
    log_info("after");
    EXPECT_EQ(outer.count("after"), 1);
}

}  // namespace
}  // namespace pc
