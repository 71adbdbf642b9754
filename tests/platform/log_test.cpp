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
    EXPECT_EQ(outer.count("banner"), 0);
}

TEST(Log, TraceChannelWritesNothingUnlessSwitchedOn) {
    LogCapture log;
    log_trace("hidden {}", 1);
    set_trace_enabled(true);
    log_trace("shown {}", 2);
    set_trace_enabled(false);
    EXPECT_EQ(log.count("hidden"), 0);
    EXPECT_EQ(log.count(LogLevel::Trace, "shown 2"), 1);
}

} // namespace
} // namespace pc
