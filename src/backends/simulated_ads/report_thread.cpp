#include "backends/simulated_ads/report_thread.hpp"

#include <algorithm>

namespace pc {

ReportThread::ReportThread() : thread_([this] { run(); }) {}

ReportThread::~ReportThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ReportThread::post_after(double seconds, std::function<void()> work) {
    auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
    {
        std::lock_guard lock(mutex_);
        queue_.emplace(std::pair{Clock::now() + delay, next_++}, std::move(work));
    }
    wake_.notify_all();
}

std::size_t ReportThread::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void ReportThread::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (queue_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = queue_.begin();
        if (Clock::now() < first->first.first) {
            wake_.wait_until(lock, first->first.first);
            continue;
        }
        std::function<void()> work = std::move(first->second);
        queue_.erase(first);
        lock.unlock();
        work();
        work = nullptr;  // captured listeners are released off the lock as well
        lock.lock();
    }
    // Dropped work may own game callbacks; free them without the lock held.
    auto rest = std::move(queue_);
    lock.unlock();
    rest.clear();
}

} // namespace pc
