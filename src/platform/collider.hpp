#pragma once

#include "platform/component.hpp"

namespace pc {

// A collision volume. A trigger reports entering colliders instead of blocking them.
class Collider : public Component {
public:
    [[nodiscard]] bool is_trigger() const { return is_trigger_; }
    void set_trigger(bool on) { is_trigger_ = on; }

private:
    bool is_trigger_ = false;
};

} // namespace pc
