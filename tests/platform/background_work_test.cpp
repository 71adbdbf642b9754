/*
 * Checks that work handed to run_in_background runs at a lower scheduling priority without
 * changing its caller's, and that get() passes on the result or the exception.
 */
#include "platform/background_work.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include <sys/resource.h>
#include <unistd.h>

namespace pc {
namespace {

int priority_of_this_thread() {
    errno = 0;
    // On Linux the nice value belongs to a thread, so the thread id is needed here; a higher
    // number means a lower priority.
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

TEST(BackgroundWork, RunsBelowTheThreadThatStartedItAndLeavesThatThreadAsItWas) {
    const int caller = priority_of_this_thread();
    // 19 is the highest nice value, so the work could not go above it.
    if (caller >= 19) GTEST_SKIP() << "the tests run at the lowest priority already";
    auto work = run_in_background([] { return priority_of_this_thread(); });
    EXPECT_GT(work.get(), caller);
    EXPECT_EQ(priority_of_this_thread(), caller);
    // A later thread of the caller's starts where the caller is, not where the work went.
    auto plain = std::async(std::launch::async, [] { return priority_of_this_thread(); });
    EXPECT_EQ(plain.get(), caller);
}

TEST(BackgroundWork, HandsBackWhatTheWorkReturnsAndWhatItThrows) {
    EXPECT_EQ(run_in_background([] { return 42; }).get(), 42);
    auto failing = run_in_background([]() -> int { throw std::runtime_error("no file"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
}

}  // namespace
}  // namespace pc
