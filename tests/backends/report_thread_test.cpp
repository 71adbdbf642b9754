#include "backends/simulated_ads/report_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pc {
namespace {

TEST(ReportThread, RunsWorkOffTheCallingThreadInDeadlineOrder) {
    std::mutex m;
    std::vector<int> order;
    std::promise<std::thread::id> where;
    std::promise<void> done;
    {
        ReportThread t;
        t.post_after(0.06, [&] {
            std::lock_guard l(m);
            order.push_back(3);
            done.set_value();
        });
        t.post_after(0.0, [&] {
            std::lock_guard l(m);
            order.push_back(1);
            where.set_value(std::this_thread::get_id());
        });
        t.post_after(0.03, [&] {
            std::lock_guard l(m);
            order.push_back(2);
        });
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    }
    EXPECT_NE(where.get_future().get(), std::this_thread::get_id());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(ReportThread, DestroyingItDropsWorkNotYetDueAndFreesWhatItHeld) {
    std::atomic<bool> ran{false};
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    {
        ReportThread t;
        t.post_after(30, [&ran, held] { ran = true; });
        held.reset();
        EXPECT_EQ(t.pending(), 1u);
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace pc
