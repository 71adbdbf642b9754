/*
 * Queues one-shot calls on a single runner object, found by name in the persistent scene or
 * created on first use, whose update fires them against the real clock.
 */
#include "platform/delayed_invoke.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"

#include <cmath>

namespace pc {
namespace {

constexpr const char* kRunnerName = "DelayedInvokeRunner";

}  // namespace

void DelayedInvoke::after_real_seconds(Component& owner, double seconds, std::function<void()> fn) {
    Engine& e = owner.engine();
    if (!std::isfinite(seconds) || seconds < 0) {
        log_warning("delayed call for '{}' asked for {} seconds; calling it on the next frame",
                    owner.game_object().name(), seconds);
        seconds = 0;
    }
    DelayedInvoke* runner = nullptr;
    if (GameObject* g = e.persistent_scene().find(kRunnerName)) runner = g->get_component<DelayedInvoke>();
    if (!runner) {
        GameObject& g = e.create(kRunnerName);
        e.keep_alive(g);
        runner = &g.add_component<DelayedInvoke>();
    }
    runner->calls_.push_back({Ref<Component>(owner), e.time().real_time() + seconds, std::move(fn)});
}

void DelayedInvoke::update() {
    double now = engine().time().real_time();
    std::vector<Call> due;
    std::erase_if(calls_, [&](Call& c) {
        if (!c.owner) return true;
        // The small tolerance lets a due time that rounding puts just above the current time still
        // fire this frame.
        if (c.due > now + 1e-9) return false;
        due.push_back(std::move(c));
        return true;
    });
    // Due calls have already left the list, so one may queue another; the owner is tested again
    // because an earlier call may have destroyed it.
    for (auto& c : due)
        if (c.owner) c.fn();
}

}  // namespace pc
