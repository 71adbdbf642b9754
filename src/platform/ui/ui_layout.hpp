#pragma once

#include "platform/ui/rect_transform.hpp"

#include <vector>

namespace pc {

class Canvas;
class Engine;
class GameObject;

// A 2D affine map of screen pixels: p' = (a p.x + c p.y + tx, b p.x + d p.y + ty).
struct UiTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    [[nodiscard]] Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // This map after `inner`.
    [[nodiscard]] UiTransform operator*(const UiTransform& inner) const;
    [[nodiscard]] UiTransform inverse() const;
    [[nodiscard]] bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    // Turns by `degrees` anticlockwise and scales by `scale` about `pivot`.
    [[nodiscard]] static UiTransform about(Vec2 pivot, float degrees, Vec2 scale);
};

// One visible UI object placed on the screen, in drawing order (back to front).
struct UiNode {
    GameObject* object = nullptr;
    Rect rect;                    // screen pixels, y up from the bottom left, before `transform`
    UiTransform transform;        // the rotations and scales of the object and its parents
    float alpha = 1;              // product of the enclosing panel groups' opacity
    float scale = 1;              // pixels per canvas unit
    bool blocks_raycasts = true;  // no enclosing panel group lets pointers through

    // Whether screen point `p` lies on the shown (turned, scaled) rectangle.
    [[nodiscard]] bool contains(Vec2 p) const { return rect.contains(transform.inverse().apply(p)); }
    // The shown rectangle's centre and its axis-aligned bounds.
    [[nodiscard]] Vec2 center() const {
        return transform.apply({rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f});
    }
    [[nodiscard]] Rect bounds() const;
};

// Pixels per canvas unit for a canvas laid out at `reference` shown on a `width` x `height`
// screen: the smaller of the width and height ratios, so that the whole reference layout fits
// on any shape of screen (a wider one gains room at the sides, a taller one above and below)
// and nothing placed near an edge is cut off.
[[nodiscard]] float canvas_scale(Vec2 reference, int width, int height);

// Pixels per canvas unit of `canvas` as layout_ui lays it out now: in the screen less the safe
// margin and the strips that shown banners claim.
[[nodiscard]] float laid_out_scale(const Engine& engine, const Canvas& canvas, int width, int height);

// Every active object under every active canvas, canvases by sort order, objects depth
// first in sibling order. Objects without a rect transform take their parent's rectangle.
// Every canvas lays out inside the Screen service's safe margin. A canvas that reserves a
// screen edge (an ad banner) keeps every other canvas out of it: they lay out, scaled, in the
// rest of the screen.
[[nodiscard]] std::vector<UiNode> layout_ui(const Engine& engine, int width, int height);

}  // namespace pc
