#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace pc {

// A directional light (the sun) shining along its object's forward direction.
class Light final : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1;
};

}  // namespace pc
