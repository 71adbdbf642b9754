#include "backends/simulated_ads/report_thread.hpp"

#include "platform/log.hpp"

#include <algorithm>
#include <chrono>

namespace pc {

namespace {
// A report that takes longer than this is left to a later frame rather than stalling this one.
constexpr auto kPatience = std::chrono::milliseconds(250);
}  // namespace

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
    {
        std::lock_guard lock(mutex_);
        queue_.emplace(std::pair{now_ + std::max(0.0, seconds), next_++}, std::move(work));
    }
    wake_.notify_all();
}

void ReportThread::advance_to(double now) {
    std::unique_lock lock(mutex_);
    now_ = std::max(now_, now);
    // Nothing due and nothing under way: the worker sleeps on, and the frame pays no wake-up.
    if (!running_ && !due_locked()) return;
    wake_.notify_all();
    if (!idle_.wait_for(lock, kPatience, [this] { return !running_ && !due_locked(); }))
        log_trace("Simulated network still busy at the end of its wait; reports follow later");
}

std::size_t ReportThread::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool ReportThread::due_locked() const { return !queue_.empty() && queue_.begin()->first.first <= now_; }

void ReportThread::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!due_locked()) {
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        auto first = queue_.begin();
        std::function<void()> work = std::move(first->second);
        queue_.erase(first);
        running_ = true;
        lock.unlock();
        work();
        work = nullptr;  // captured listeners are released off the lock as well
        lock.lock();
        running_ = false;
    }
    // Dropped work may own game callbacks; free them without the lock held.
    auto rest = std::move(queue_);
    lock.unlock();
    idle_.notify_all();
    rest.clear();
}

}  // namespace pc
