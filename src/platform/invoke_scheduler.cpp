/*
 * Queues method calls by name and fires them once their time has come. New calls and repeats go
 * into entries_; fire_due moves those that are due into due_, sorts them and calls them one by
 * one. Called methods may add or cancel calls meanwhile, which is why the two lists are kept
 * apart.
 */
#include "platform/invoke_scheduler.hpp"

#include "platform/component.hpp"
#include "platform/log.hpp"

#include <algorithm>

namespace pc {

void InvokeScheduler::add(Component& target, std::string_view method, double due, double rate) {
    entries_.push_back(Entry{&target, &target, std::string(method), due, rate, seq_++});
}

void InvokeScheduler::cancel(const Component& target, std::string_view method) {
    auto match = [&](Entry& e) {
        if (e.target_ptr == &target && e.method == method) e.cancelled = true;
    };
    std::for_each(entries_.begin(), entries_.end(), match);
    // Entries in due_ are only marked, since fire_due may be walking that list by index and skips
    // marked ones.
    std::for_each(due_.begin(), due_.end(), match);
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

void InvokeScheduler::cancel_all(const Component& target) {
    auto match = [&](Entry& e) {
        if (e.target_ptr == &target) e.cancelled = true;
    };
    std::for_each(entries_.begin(), entries_.end(), match);
    std::for_each(due_.begin(), due_.end(), match);
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

// While a call is being fired, a one-time entry no longer counts as pending, but a repeating one
// does, as it is already queued again.
bool InvokeScheduler::is_pending(const Component& target, std::string_view method) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.target_ptr == &target && e.method == method && !e.cancelled;
    });
}

void InvokeScheduler::fire_due(double now) {
    auto is_due = [now](const Entry& e) { return e.due <= now; };
    if (std::none_of(entries_.begin(), entries_.end(), is_due)) return;
    auto split =
        std::stable_partition(entries_.begin(), entries_.end(), [&](const Entry& e) { return !is_due(e); });
    due_.assign(std::make_move_iterator(split), std::make_move_iterator(entries_.end()));
    entries_.erase(split, entries_.end());
    std::sort(due_.begin(), due_.end(),
              [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // Calls made while firing land in entries_ and wait for the next frame.
    for (std::size_t i = 0; i < due_.size(); ++i) {
        if (due_[i].cancelled) continue;
        Component* target = due_[i].target.get();
        if (!target || target->is_destroyed()) continue;
        if (due_[i].rate >= 0) {
            Entry again = due_[i];
            // Counted from the due time, not from now: due 5.0 at rate 0.5 gives 5.5 even when
            // fired at 5.2. The floor of 0.001 keeps a rate of 0 moving forward.
            again.due += std::max(due_[i].rate, 1e-3);
            again.seq = seq_++;
            // Queued before the call, so that the method can cancel its own repetition.
            entries_.push_back(std::move(again));
        }
        std::string method = due_[i].method;
        if (!target->call_method(method))
            log_error("Trying to invoke method {} which is not registered on this component", method);
    }
    due_.clear();
}

}  // namespace pc
