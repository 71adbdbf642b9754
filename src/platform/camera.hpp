#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace pc {

class Engine;

// A perspective view from its object's transform. The main camera is the first active one
// on an object tagged "MainCamera".
class Camera final : public Component {
public:
    float field_of_view = 60;  // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000;
    Color background{0.53f, 0.71f, 0.92f, 1};
    int depth = 0;
    // Objects hidden behind nearer ones are left out of the frame; off only to compare.
    bool occlusion_culling = true;

    [[nodiscard]] static Camera* main(const Engine& engine);
};

}  // namespace pc
