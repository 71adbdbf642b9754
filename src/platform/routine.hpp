#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace pc {

class RoutineScheduler;
using RoutineId = std::uint64_t;

// What a suspended routine waits for. Every wait names its clock.
struct RoutineWait {
    enum class Kind { None, NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Until, Child };
    Kind kind = Kind::None;
    double until = 0;         // deadline on the named clock
    std::uint64_t frame = 0;  // frame at suspension
    std::function<bool()> predicate;
    RoutineId child = 0;
};

// A stepwise routine: a C++20 coroutine run by the engine between frames.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineWait wait;
        RoutineScheduler* scheduler = nullptr;
        RoutineId id = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        [[noreturn]] void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    [[nodiscard]] Handle release() { return std::exchange(h_, {}); }
    [[nodiscard]] bool valid() const { return static_cast<bool>(h_); }

    // `co_await other_routine()` starts it on the same owner and waits until it ends.
    struct ChildAwaiter {
        Handle child;
        RoutineId child_id = 0;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

private:
    Handle h_;
};

// The basic awaiter behind every wait.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes in the next frame, after the updates.
[[nodiscard]] WaitAwaiter next_frame();
// Resumes at the end of this frame, after rendering.
[[nodiscard]] WaitAwaiter end_of_frame();
// Seconds on the scaled game clock: stands still while the time scale is 0.
[[nodiscard]] WaitAwaiter wait_seconds(double seconds);
// Seconds on the real clock.
[[nodiscard]] WaitAwaiter wait_real_seconds(double seconds);
// Checked once per frame until it holds.
[[nodiscard]] WaitAwaiter wait_until(std::function<bool()> predicate);

}  // namespace pc
