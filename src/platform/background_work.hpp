#pragma once

#include <future>
#include <utility>

namespace pc {

// Lowers the calling thread's scheduling priority, and only that thread's, below the one it
// was started at.
void lower_this_threads_priority();

// Runs work that readies something ahead of the frame that needs it (a read, a synthesis, a
// bake) on a thread of its own, below the thread that runs the frames: on a machine with two
// cores, it is then the frames that get them, and the work fills the time they leave.
template <class Work>
[[nodiscard]] auto run_in_background(Work&& work) {
    return std::async(std::launch::async, [work = std::forward<Work>(work)]() mutable {
        lower_this_threads_priority();
        return work();
    });
}

}  // namespace pc
