#pragma once

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/system.hpp"

#include <string>
#include <utility>

namespace pc::test {

// Plays a key device: a tapped key goes down at the start of the next frame and up at the
// start of the one after, as a device back-end reports it.
class KeyTap final : public System {
public:
    explicit KeyTap(Engine& engine) : engine_(engine) { engine_.add_system(*this); }
    ~KeyTap() override { engine_.remove_system(*this); }
    KeyTap(const KeyTap&) = delete;
    KeyTap& operator=(const KeyTap&) = delete;

    void tap(std::string key) { pending_ = std::move(key); }

    void begin_frame(Engine& engine) override {
        Input& in = engine.input();
        if (!held_.empty()) {
            in.begin_frame();  // last frame's edges end here
            in.key_event(held_, false);
            held_.clear();
        }
        if (!pending_.empty()) {
            in.key_event(pending_, true);
            held_ = std::exchange(pending_, {});
        }
    }

private:
    Engine& engine_;
    std::string pending_;
    std::string held_;
};

} // namespace pc::test
