/*
 * Parses settings given as comma-separated key=value text and checks the resulting fields. A value
 * that cannot be used is logged as a warning and its field keeps the default, so parsing still
 * returns usable settings.
 */
#include "backends/simulated_ads/simulated_ad_settings.hpp"

#include "platform/log.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(SimulatedAdSettings, DefaultsFillEveryRequestAfterAboutASecond) {
    SimulatedAdSettings s = SimulatedAdSettings::parse("");
    EXPECT_TRUE(s.enabled);
    EXPECT_FALSE(s.offline);
    EXPECT_DOUBLE_EQ(s.latency_seconds, 1.0);
    EXPECT_DOUBLE_EQ(s.fill_rate, 1.0);
    EXPECT_DOUBLE_EQ(s.show_failure_rate, 0.0);
    EXPECT_FALSE(s.fail_initialization);
}

TEST(SimulatedAdSettings, ReadsEveryKey) {
    // The blanks around the first entry must be trimmed, and the switches are spelt 1, off, true
    // and yes to cover the accepted forms.
    SimulatedAdSettings s = SimulatedAdSettings::parse(
        " latency=0.25, "
        "fill=0.5,offline=1,enabled=off,fail-init=true,show-fail=0.1,duplicates=yes,ad-seconds=3,seed=42");
    EXPECT_DOUBLE_EQ(s.latency_seconds, 0.25);
    EXPECT_DOUBLE_EQ(s.fill_rate, 0.5);
    EXPECT_TRUE(s.offline);
    EXPECT_FALSE(s.enabled);
    EXPECT_TRUE(s.fail_initialization);
    EXPECT_DOUBLE_EQ(s.show_failure_rate, 0.1);
    EXPECT_TRUE(s.duplicate_reports);
    EXPECT_DOUBLE_EQ(s.ad_seconds, 3);
    EXPECT_EQ(s.seed, 42u);
}

TEST(SimulatedAdSettings, BadValuesAreLoggedAndKeepTheirDefaults) {
    struct Case {
        const char* text;
        const char* logged;
    };
    // The range of fill is tried on both sides. "nan" would pass a plain number parser, so it
    // needs its own refusal, and a negative seed must not wrap to a huge unsigned value.
    const Case cases[] = {
        {"fill=1.5", "'fill' wants a number from 0 to 1"}, {"fill=-0.1", "'fill' wants a number from 0 to 1"},
        {"latency=abc", "'latency' wants a number"},       {"latency=nan", "'latency' wants a number"},
        {"latency=", "'latency' wants a number"},          {"offline=maybe", "'offline' wants 0 or 1"},
        {"seed=-3", "'seed' wants a whole number"},        {"colour=red", "unknown setting 'colour'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // A new capture for each text, in place before parsing, so the count of 1 belongs to this
        // case alone.
        LogCapture log;
        SimulatedAdSettings s = SimulatedAdSettings::parse(k.text);
        EXPECT_EQ(log.count(LogLevel::Warning, k.logged), 1);
        // The same four fields are checked in each case, so a bad entry must not disturb the
        // others either.
        EXPECT_DOUBLE_EQ(s.fill_rate, 1.0);
        EXPECT_DOUBLE_EQ(s.latency_seconds, 1.0);
        EXPECT_FALSE(s.offline);
        EXPECT_EQ(s.seed, 0u);
    }
}

}  // namespace
}  // namespace pc
