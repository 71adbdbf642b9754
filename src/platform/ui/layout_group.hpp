#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace pc {

// Places the active children that have a rect transform in a row or a column inside this
// element, in sibling order, instead of by their anchors. Children keep their sizes; when the
// row does not fit between the padding they all shrink by one factor, so none is cut off.
class LayoutGroup final : public Component {
public:
    enum class Axis { Horizontal, Vertical };
    // Where the row sits in the free space, on each axis: 0 start (left, top), 0.5 middle, 1 end.
    Axis axis = Axis::Horizontal;
    float spacing = 0;
    float padding_left = 0, padding_right = 0, padding_top = 0, padding_bottom = 0;
    Vec2 child_alignment{0.5f, 0.5f};
};

}  // namespace pc
