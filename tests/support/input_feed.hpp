#pragma once

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/system.hpp"

#include <functional>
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

    void begin_frame(Engine& engine) override {
        for (auto& events : pending_) events(engine.input());
        pending_.clear();
    }

private:
    Engine& engine_;
    std::vector<std::function<void(Input&)>> pending_;
};

} // namespace pc::test
