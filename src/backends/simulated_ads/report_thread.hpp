#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace pc {

// The thread on which a simulated network answers: work runs there once its delay has
// passed, in deadline order. Destroying it drops what has not run yet and joins the thread.
class ReportThread {
public:
    ReportThread();
    ReportThread(const ReportThread&) = delete;
    ReportThread& operator=(const ReportThread&) = delete;
    ~ReportThread();

    void post_after(double seconds, std::function<void()> work);
    // Work queued and not yet run.
    [[nodiscard]] std::size_t pending() const;

private:
    using Clock = std::chrono::steady_clock;
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> queue_;
    std::uint64_t next_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace pc
