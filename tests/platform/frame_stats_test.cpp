/*
 * Feeds frame times in seconds to the statistics and reads percentiles and the maximum in
 * milliseconds. Percentiles come from a histogram and may be off by a fraction of a bin, while the
 * maximum is exact.
 */
#include "platform/frame_stats.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(FrameStats, PercentilesUseTheNearestRank) {
    FrameStats s;
    for (int i = 100; i >= 1; --i) s.add(i / 1000.0);  // 1..100 ms, out of order
    // With 100 samples the nearest rank for p50 is the 50th smallest, which is 50 ms; percentile 0
    // gives the smallest.
    EXPECT_DOUBLE_EQ(s.percentile(50), 50);
    EXPECT_DOUBLE_EQ(s.percentile(95), 95);
    EXPECT_DOUBLE_EQ(s.percentile(99), 99);
    EXPECT_DOUBLE_EQ(s.max(), 100);
    EXPECT_DOUBLE_EQ(s.percentile(0), 1);
    EXPECT_EQ(s.summary(), "frames 100: p50 50.00 ms, p95 95.00 ms, p99 99.00 ms, max 100.00 ms");
}

TEST(FrameStats, OneSlowFrameShowsInTheMaxAndNotTheMedian) {
    FrameStats s;
    for (int i = 0; i < 99; ++i) s.add(0.004);
    s.add(0.250);
    EXPECT_DOUBLE_EQ(s.percentile(50), 4);
    // Rank 99 of 100 is still a 4 ms frame; only the 100th is slow.
    EXPECT_DOUBLE_EQ(s.percentile(99), 4);
    EXPECT_DOUBLE_EQ(s.max(), 250);
}

TEST(FrameStats, PercentilesAreRightToATenthOfAMillisecondAndTheMaxExactly) {
    FrameStats s;
    for (int i = 0; i < 1000; ++i) s.add(0.0041234);  // 4.1234 ms
    for (int i = 0; i < 30; ++i) s.add(0.01666);
    for (int i = 0; i < 19; ++i) s.add(0.0333);
    s.add(3.5);  // beyond the histogram's range
    // Of 1050 frames, p50 is rank 525 among the 4.1234 ms ones, p97 is rank 1019 among 1001 to
    // 1030, and p99 is rank 1040 among 1031 to 1049.
    EXPECT_NEAR(s.percentile(50), 4.1234, 0.05);
    EXPECT_NEAR(s.percentile(97), 16.66, 0.05);
    EXPECT_NEAR(s.percentile(99), 33.3, 0.05);
    EXPECT_DOUBLE_EQ(s.percentile(100), 3500);
    EXPECT_DOUBLE_EQ(s.max(), 3500);
    EXPECT_EQ(s.count(), 1050u);
}

TEST(FrameStats, MemoryStaysTheSameHoweverManyFrames) {
    // One object holds every frame of a run: it is a fixed-size histogram, not a list.
    static_assert(sizeof(FrameStats) < 100 * 1024);
    FrameStats s;
    // Times cycle through 0 to 19.9 ms, each occurring 15,000 times, so rank 1,500,000 is the last
    // 9.9 ms frame.
    for (int i = 0; i < 3'000'000; ++i) s.add((i % 200) / 10000.0);
    EXPECT_EQ(s.count(), 3'000'000u);
    EXPECT_NEAR(s.percentile(50), 9.9, 0.05);
    EXPECT_NEAR(s.max(), 19.9, 1e-9);
}

TEST(FrameStats, NoFramesReadAsZero) {
    FrameStats s;
    EXPECT_DOUBLE_EQ(s.percentile(99), 0);
    EXPECT_EQ(s.summary(), "frames 0: p50 0.00 ms, p95 0.00 ms, p99 0.00 ms, max 0.00 ms");
}

}  // namespace
}  // namespace pc
