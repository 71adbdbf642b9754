#pragma once

#include "platform/component.hpp"

#include <string>

namespace pc {

// An on-screen control that holds `key` down in the input while a finger is on it: a throttle
// or a steering pad under a thumb. The finger must land on its graphic (see TouchControls).
class TouchButton final : public Component {
public:
    std::string key;

    // Whether a finger holds it now, for its look.
    [[nodiscard]] bool held() const { return held_; }
    void set_held(bool held) { held_ = held; }

private:
    bool held_ = false;
};

}  // namespace pc
