#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace pc {

// Work posted from other threads (SDK reports, network completions), run on the game thread
// at the start of the next frame.
class MainThreadQueue {
public:
    void post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
    }
    // Runs what was posted before the call; work posted while draining waits for the next one.
    void drain() {
        {
            std::lock_guard lock(mutex_);
            running_.swap(pending_);
        }
        for (auto& fn : running_) fn();
        running_.clear();
    }
    [[nodiscard]] std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

}  // namespace pc
