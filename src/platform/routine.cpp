/*
 * Suspends routines: co_await stores a RoutineWait in the routine's promise, where the scheduler
 * reads it to decide when to resume. Awaiting another routine hands that one to the scheduler and
 * makes the parent wait on its id. Both need the promise's scheduler pointer, which is set when a
 * routine is started.
 */
#include "platform/routine.hpp"

#include "platform/log.hpp"
#include "platform/routine_scheduler.hpp"

#include <cassert>
#include <exception>

namespace pc {

void Routine::promise_type::unhandled_exception() {
    log_error("routine {} ended by an exception; game code must not throw", id);
    std::terminate();
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineScheduler* s = h.promise().scheduler;
    assert(s && "a routine must be started through the engine");
    using K = RoutineWait::Kind;
    wait.frame = s->frame();
    // Until now `until` held a duration; adding the clock makes it a deadline, so 2 seconds
    // awaited at clock 10 end at 12.
    if (wait.kind == K::ScaledSeconds) wait.until += s->scaled_now();
    if (wait.kind == K::RealSeconds) wait.until += s->real_now();
    h.promise().wait = std::move(wait);
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    RoutineScheduler* s = parent.promise().scheduler;
    assert(s && "a routine must be started through the engine");
    child_id = s->start_child(parent.promise().id, std::exchange(child, {}));
    // The child has already run up to its first wait. If it ended there, or never started because
    // the owner is gone, returning false lets the parent go on without suspending.
    if (!s->is_running(child_id)) return false;
    parent.promise().wait = RoutineWait{.kind = RoutineWait::Kind::Child, .child = child_id};
    return true;
}

WaitAwaiter next_frame() { return {RoutineWait{.kind = RoutineWait::Kind::NextFrame}}; }
WaitAwaiter end_of_frame() { return {RoutineWait{.kind = RoutineWait::Kind::EndOfFrame}}; }
WaitAwaiter wait_seconds(double seconds) {
    return {RoutineWait{.kind = RoutineWait::Kind::ScaledSeconds, .until = seconds}};
}
WaitAwaiter wait_real_seconds(double seconds) {
    return {RoutineWait{.kind = RoutineWait::Kind::RealSeconds, .until = seconds}};
}
WaitAwaiter wait_until(std::function<bool()> predicate) {
    return {RoutineWait{.kind = RoutineWait::Kind::Until, .predicate = std::move(predicate)}};
}

}  // namespace pc
