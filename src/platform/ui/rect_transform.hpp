#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace pc {

// Layout of a UI element inside its parent's rectangle: anchors and pivot in 0..1 of the
// parent, an offset of the pivot from the anchors, and a size added to the anchors' span.
class RectTransform final : public Component {
public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position{};
    Vec2 size_delta{100, 100};

    // Fills the parent.
    void stretch() {
        anchor_min = {0, 0};
        anchor_max = {1, 1};
        size_delta = {0, 0};
        anchored_position = {};
    }
};

// A rectangle in canvas units, y up from the bottom left.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    [[nodiscard]] bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Where `rt` lies inside `parent`.
[[nodiscard]] Rect layout_rect(const RectTransform& rt, const Rect& parent);

}  // namespace pc
