#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace pc {

// The look of a scene's surroundings: ambient light, fog and sky. The renderer uses the first
// active one; without any, the sky takes the main camera's background colour.
class RenderSettings final : public Component {
public:
    Color ambient{0.42f, 0.45f, 0.52f, 1};
    Color sky_top{0.33f, 0.56f, 0.88f, 1};
    Color sky_horizon{0.78f, 0.86f, 0.95f, 1};
    bool fog = true;
    Color fog_color{0.78f, 0.86f, 0.95f, 1};
    // Fog starts at this fraction of the camera's far clip and is full at the far clip.
    float fog_start = 0.35f;
};

}  // namespace pc
