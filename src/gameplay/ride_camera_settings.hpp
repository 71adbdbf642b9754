#pragma once

#include "platform/component.hpp"

namespace pc {

// Puts the player's chosen camera distance and view angle on the follow camera of its object
// when the ride starts.
class RideCameraSettings final : public Component {
private:
    void awake() override;
};

}  // namespace pc
