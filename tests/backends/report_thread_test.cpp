/*
 * Posts closures to a worker thread whose time moves when the test calls advance_to, so deadlines
 * are reached without sleeping. The checks directly after advance_to rely on it returning once the
 * work that was due has finished.
 */
#include "backends/simulated_ads/report_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pc {
namespace {

TEST(ReportThread, RunsWorkOffTheCallingThreadWhenItsClockReachesTheDeadlineInOrder) {
    // Guards order and where, which the worker writes and the test thread reads.
    std::mutex m;
    std::vector<int> order;
    std::thread::id where;
    ReportThread t;
    auto note = [&](int n) {
        std::lock_guard l(m);
        order.push_back(n);
        where = std::this_thread::get_id();
    };
    // Posted out of deadline order, so the result 1, 2, 3 shows sorting by deadline and not by
    // posting.
    t.post_after(1.0, [&] { note(3); });
    t.post_after(0.0, [&] { note(1); });
    t.post_after(0.5, [&] { note(2); });

    t.advance_to(0.0);
    {
        std::lock_guard l(m);
        EXPECT_EQ(order, std::vector<int>{1});
        EXPECT_NE(where, std::this_thread::get_id());
    }
    t.advance_to(0.9);
    {
        std::lock_guard l(m);
        EXPECT_EQ(order, (std::vector<int>{1, 2}));
    }
    t.advance_to(1.0);
    std::lock_guard l(m);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(t.pending(), 0u);
}

TEST(ReportThread, DelaysCountFromTheClocksLatestReadingAndItNeverRunsBackwards) {
    std::atomic<int> ran{0};
    ReportThread t;
    t.advance_to(10);
    // Due at 10 + 1 = 11, so the reading of 10.5 must not run it.
    t.post_after(1, [&] { ++ran; });
    t.advance_to(5);  // an earlier reading is ignored
    t.advance_to(10.5);
    EXPECT_EQ(ran, 0);
    t.advance_to(11);
    EXPECT_EQ(ran, 1);
}

TEST(ReportThread, WorkPostedByWorkThatIsDueRunsInTheSameAdvance) {
    std::atomic<int> ran{0};
    ReportThread t;
    t.post_after(0, [&] {
        ++ran;
        // Posted from the worker while the advance is still under way; the advance has to pick it
        // up before it returns.
        t.post_after(0, [&] { ++ran; });
    });
    t.advance_to(0);
    EXPECT_EQ(ran, 2);
}

TEST(ReportThread, DestroyingItDropsWorkNotYetDueAndFreesWhatItHeld) {
    std::atomic<bool> ran{false};
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    {
        ReportThread t;
        t.post_after(30, [&ran, held] { ran = true; });
        // Leaves the closure's copy as the sole owner, so watch expires when the dropped closure
        // is destroyed.
        held.reset();
        t.advance_to(1);
        EXPECT_EQ(t.pending(), 1u);
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace pc
