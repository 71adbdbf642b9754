#pragma once

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/system.hpp"

#include <functional>
#include <string>
#include <vector>

namespace pc::test {

// Plays the input device's part: at the start of each frame, after the engine has cleared what
// the last frame reported, it applies the events a test queued for this frame.
class InputFeed final : public System {
public:
    explicit InputFeed(Engine& engine) : engine_(engine) { engine_.add_system(*this); }
    ~InputFeed() override { engine_.remove_system(*this); }
    InputFeed(const InputFeed&) = delete;
    InputFeed& operator=(const InputFeed&) = delete;

    // Events for the next frame only.
    void next_frame(std::function<void(Input&)> events) { pending_.push_back(std::move(events)); }
    // The key goes down in the next frame and up in the one after, as a device reports it.
    void tap(std::string key) {
        next_frame([key](Input& in) { in.key_event(key, true); });
        after_.push_back([key](Input& in) { in.key_event(key, false); });
    }

    void begin_frame(Engine& engine) override {
        auto now = std::move(pending_);
        pending_ = std::move(after_);
        after_.clear();
        for (auto& events : now) events(engine.input());
    }

private:
    Engine& engine_;
    std::vector<std::function<void(Input&)>> pending_;
    std::vector<std::function<void(Input&)>> after_;
};

}  // namespace pc::test
