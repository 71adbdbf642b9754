#pragma once

#include "platform/component.hpp"

namespace pc {

// A soft dark disc on the ground under its object: the shadow of a vehicle.
class BlobShadow final : public Component {
public:
    float radius = 1.2f;
    float opacity = 0.55f;
    // World height of the ground the disc lies on.
    float ground_height = 0;
};

}  // namespace pc
