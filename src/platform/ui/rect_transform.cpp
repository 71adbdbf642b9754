/*
 * Turns anchors, pivot, offset and size delta into a rectangle in the parent's units.
 */
#include "platform/ui/rect_transform.hpp"

namespace pc {

Rect layout_rect(const RectTransform& rt, const Rect& parent) {
    float ax0 = parent.x + parent.w * rt.anchor_min.x, ax1 = parent.x + parent.w * rt.anchor_max.x;
    float ay0 = parent.y + parent.h * rt.anchor_min.y, ay1 = parent.y + parent.h * rt.anchor_max.y;
    float w = (ax1 - ax0) + rt.size_delta.x;
    float h = (ay1 - ay0) + rt.size_delta.y;
    // In a parent 200 wide at x 0, with anchors and pivot at 0.5, no offset and a delta of 100, px
    // is 100 and the left edge 50.
    float px = ax0 + (ax1 - ax0) * rt.pivot.x + rt.anchored_position.x;
    float py = ay0 + (ay1 - ay0) * rt.pivot.y + rt.anchored_position.y;
    return {px - w * rt.pivot.x, py - h * rt.pivot.y, w, h};
}

}  // namespace pc
