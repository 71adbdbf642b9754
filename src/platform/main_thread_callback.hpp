#pragma once

#include "platform/main_thread_queue.hpp"
#include "platform/ref.hpp"

#include <type_traits>
#include <utility>

namespace pc {

// Wraps `fn(target, args...)` into a callback that may be called on any thread: the call is
// posted to the game thread and made there only if `target` still lives. The queue must
// outlive every thread that may still call the result.
template <class T, class Fn>
[[nodiscard]] auto on_main_thread(MainThreadQueue& queue, Ref<T> target, Fn fn) {
    return [queue = &queue, target = std::move(target), fn = std::move(fn)](auto&&... args) {
        queue->post([target, fn,
                     ... args = std::decay_t<decltype(args)>(std::forward<decltype(args)>(args))]() mutable {
            if (T* t = target.get()) fn(*t, std::move(args)...);
        });
    };
}

}  // namespace pc
