/*
 * Maps reward codes to the components that pay them, in one static table shared by the ad
 * managers. Receivers register under a code, and give() calls the one registered if its component
 * still exists.
 */
#include "ads/reward_dispatch.hpp"

#include "platform/log.hpp"

namespace pc {

void RewardDispatch::set_receiver(int code, Component& receiver, std::function<void()> pay) {
    if (code < kFirstCode || code > kLastCode) {
        log_warning("Reward code {} has no place in the reward table; receiver ignored", code);
        return;
    }
    // Codes start at 1 and slots at 0, so code 3 uses slot 2. A new receiver replaces the previous
    // one.
    receivers_[static_cast<std::size_t>(code - kFirstCode)] = {Ref<Component>(receiver), std::move(pay)};
}

void RewardDispatch::clear_receiver(int code, const Component& receiver) {
    if (code < kFirstCode || code > kLastCode) return;
    auto& r = receivers_[static_cast<std::size_t>(code - kFirstCode)];
    // The owner check keeps an old component, destroyed late, from removing its successor's
    // registration.
    if (r.owner.get() == &receiver) r = {};
}

bool RewardDispatch::give(int code) {
    if (code < kFirstCode || code > kLastCode) return false;
    // Copied: paying may register a new receiver for the same code.
    Receiver r = receivers_[static_cast<std::size_t>(code - kFirstCode)];
    if (!r.owner || !r.pay) {
        log_trace("Reward code {} has no receiver in this scene", code);
        return false;
    }
    r.pay();
    return true;
}

void RewardDispatch::clear_all() { receivers_ = {}; }

}  // namespace pc
