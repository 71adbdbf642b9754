#include "platform/background_work.hpp"

#include "platform/log.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace pc {

namespace {
// Ten steps of nice: a busy frame thread then gets about nine tenths of a shared core.
constexpr int kBelowTheFrames = 10;
constexpr int kLowestPriority = 19;
}  // namespace

void lower_this_threads_priority() {
    // On Linux a thread's nice value is its own: the tid names this thread alone.
    const auto self = static_cast<id_t>(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, self);
    if (now == -1 && errno != 0) return;
    if (::setpriority(PRIO_PROCESS, self, std::min(now + kBelowTheFrames, kLowestPriority)) != 0)
        log_warning("a background thread keeps its priority: {}", std::strerror(errno));
}

}  // namespace pc
