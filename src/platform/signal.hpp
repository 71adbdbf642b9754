#pragma once

#include "platform/ref.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pc {

// Handlers keyed by the component (or object) that owns them. A handler whose owner is gone
// is skipped and dropped, so nobody has to unsubscribe in their teardown.
template <class... Args>
class Signal {
public:
    // One handler per owner: connecting again replaces the earlier one.
    void connect(const Lifeline& owner, std::function<void(Args...)> fn) {
        disconnect(owner);
        slots_.push_back({&owner, owner.lifeline(), std::move(fn)});
    }
    void disconnect(const Lifeline& owner) {
        std::erase_if(slots_, [&](const Slot& s) { return s.owner == &owner; });
    }
    void emit(Args... args) {
        std::erase_if(slots_, [](const Slot& s) { return s.alive.expired(); });
        auto copy = slots_;  // a handler may connect or disconnect
        for (auto& s : copy)
            if (!s.alive.expired()) s.fn(args...);
    }
    [[nodiscard]] bool connected(const Lifeline& owner) const {
        return std::any_of(slots_.begin(), slots_.end(),
                           [&](const Slot& s) { return s.owner == &owner && !s.alive.expired(); });
    }
    [[nodiscard]] std::size_t size() const { return slots_.size(); }

private:
    struct Slot {
        const Lifeline* owner;
        std::weak_ptr<const void> alive;
        std::function<void(Args...)> fn;
    };
    std::vector<Slot> slots_;
};

}  // namespace pc
