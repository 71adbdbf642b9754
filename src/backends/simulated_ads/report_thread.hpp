#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace pc {

// The thread on which a simulated network answers. Work falls due on the clock that the game
// thread moves on with advance_to() (the engine's real clock), so answers keep the game's
// pace whether frames run in real time or, headless, as fast as they can. Destroying it drops
// what has not run yet and joins the thread.
class ReportThread {
public:
    ReportThread();
    ReportThread(const ReportThread&) = delete;
    ReportThread& operator=(const ReportThread&) = delete;
    ~ReportThread();

    // Due `seconds` after the clock's current reading.
    void post_after(double seconds, std::function<void()> work);
    // Moves the clock on and waits, for a short while at most, until the thread has run the
    // work due by then, so that its reports are posted before this frame drains them.
    void advance_to(double now);
    // Work queued and not yet run.
    [[nodiscard]] std::size_t pending() const;

private:
    [[nodiscard]] bool due_locked() const;
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // to the thread: work or time arrived
    std::condition_variable idle_;  // from the thread: nothing due is left
    std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> queue_;
    std::uint64_t next_ = 0;
    double now_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace pc
