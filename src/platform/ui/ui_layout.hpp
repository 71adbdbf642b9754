#pragma once

#include "platform/ui/rect_transform.hpp"

#include <vector>

namespace pc {

class Engine;
class GameObject;

// One visible UI object placed on the screen, in drawing order (back to front).
struct UiNode {
    GameObject* object = nullptr;
    Rect rect;                    // screen pixels, y up from the bottom left
    float alpha = 1;              // product of the enclosing panel groups' opacity
    float scale = 1;              // pixels per canvas unit
    bool blocks_raycasts = true;  // no enclosing panel group lets pointers through
};

// Pixels per canvas unit for a canvas laid out at `reference` shown on a `width` x `height`
// screen: the geometric mean of the width and height ratios, so that a wider or taller
// window than 16:9 neither crops nor shrinks the layout much.
[[nodiscard]] float canvas_scale(Vec2 reference, int width, int height);

// Every active object under every active canvas, canvases by sort order, objects depth
// first in sibling order. Objects without a rect transform take their parent's rectangle.
[[nodiscard]] std::vector<UiNode> layout_ui(const Engine& engine, int width, int height);

}  // namespace pc
