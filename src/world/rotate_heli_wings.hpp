#pragma once

#include "platform/component.hpp"

namespace pc {

// Spins a rotor about its own right or up axis.
class RotateHeliWings final : public Component {
public:
    bool MoveRight = false;
    float Speed = 1;  // degrees per second

private:
    void update() override;
};

}  // namespace pc
