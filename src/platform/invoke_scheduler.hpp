#pragma once

#include "platform/ref.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Component;

// Delayed calls of registered methods by name, on the scaled clock. They fire even while
// their object is inactive and are dropped with their component.
class InvokeScheduler {
public:
    void add(Component& target, std::string_view method, double due, double repeat_rate);
    void cancel(const Component& target, std::string_view method);
    void cancel_all(const Component& target);
    [[nodiscard]] bool is_pending(const Component& target, std::string_view method) const;
    // Fires every call due at `now`, earliest first.
    void fire_due(double now);
    [[nodiscard]] std::size_t pending_count() const { return entries_.size(); }

private:
    struct Entry {
        Ref<Component> target;
        const Component* target_ptr;
        std::string method;
        double due;
        double rate;  // < 0: once
        std::uint64_t seq;
        bool cancelled = false;
    };
    std::vector<Entry> entries_;
    std::vector<Entry> due_;
    std::uint64_t seq_ = 0;
};

}  // namespace pc
