#pragma once

#include "platform/component.hpp"
#include "platform/game_object.hpp"

namespace pc {

// Keeps its object facing a target, upright.
class LookAtTarget final : public Component {
public:
    Ref<GameObject> target;  // its transform is looked at

private:
    void update() override;

    bool warnedNoTarget_ = false;
};

}  // namespace pc
