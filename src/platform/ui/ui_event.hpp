#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pc {

// The handlers bound to a control, each with a label naming the operation it calls.
template <class... Args>
class UiEvent {
public:
    void add(std::string label, std::function<void(Args...)> fn) {
        handlers_.push_back({std::move(label), std::move(fn)});
    }
    void clear() { handlers_.clear(); }
    void invoke(Args... args) const {
        auto copy = handlers_;  // a handler may rebind the control
        for (auto& h : copy) h.fn(args...);
    }
    [[nodiscard]] std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (auto& h : handlers_) out.push_back(h.label);
        return out;
    }
    [[nodiscard]] bool empty() const { return handlers_.empty(); }

private:
    struct Handler {
        std::string label;
        std::function<void(Args...)> fn;
    };
    std::vector<Handler> handlers_;
};

}  // namespace pc
