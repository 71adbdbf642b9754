#pragma once

#include "platform/component.hpp"

#include <algorithm>

namespace pc {

// Fades a UI subtree and switches its input.
class CanvasGroup final : public Component {
public:
    [[nodiscard]] float alpha() const { return alpha_; }
    void set_alpha(float a) { alpha_ = a >= 0 ? std::min(a, 1.0f) : 0.0f; }
    bool interactable = true;
    bool blocks_raycasts = true;

private:
    float alpha_ = 1;
};

}  // namespace pc
