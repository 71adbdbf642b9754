/*
 * Builds small UI trees for tests: ui_canvas() makes the root, and ui_element() and ui_image()
 * hang rectangles under a parent.
 */
#pragma once

#include "platform/game_object.hpp"
#include "platform/math.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "support/test_world.hpp"

#include <string>

namespace pc::test {

// A UI element placed by its bottom-left corner and size in canvas units (1920 x 1080).
inline GameObject& ui_element(TestWorld& w, GameObject& parent, std::string name, Vec2 corner, Vec2 size) {
    GameObject& g = w.spawn(std::move(name), &parent);
    auto& rt = g.add_component<RectTransform>();
    // With anchors and pivot at the parent's bottom-left, the position is the corner itself and
    // size_delta the full size: corner {800, 400} with size {320, 280} spans x 800 to 1120 and y
    // 400 to 680.
    rt.anchor_min = rt.anchor_max = {0, 0};
    rt.pivot = {0, 0};
    rt.anchored_position = corner;
    rt.size_delta = size;
    return g;
}

inline Image& ui_image(TestWorld& w, GameObject& parent, std::string name, Vec2 corner, Vec2 size,
                       Color color) {
    auto& img = ui_element(w, parent, std::move(name), corner, size).add_component<Image>();
    img.color = color;
    return img;
}

inline GameObject& ui_canvas(TestWorld& w, std::string name = "Canvas") {
    GameObject& c = w.spawn(std::move(name));
    c.add_component<Canvas>();
    return c;
}

}  // namespace pc::test
