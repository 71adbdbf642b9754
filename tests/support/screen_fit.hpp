#pragma once

#include "platform/engine.hpp"
#include "platform/screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "platform/ui/ui_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pc::test {

// A shown banner's canvas: it claims the bottom strip of the screen.
inline GameObject& banner_strip(Engine& engine, float height = 150) {
    GameObject& g = engine.create("Banner");
    auto& c = g.add_component<Canvas>();
    c.sort_order = 500;
    c.reserve_bottom = height;
    return g;
}

// What a `width` x `height` screen with safe margin `safe_inset` (a share of its shorter side)
// leaves the UI above a banner of `banner` canvas units at its bottom.
inline Rect room_above_banner(int width, int height, float safe_inset = 0, float banner = 150) {
    Screen s{width, height};
    s.safe_inset = safe_inset;
    const float m = s.safe_inset_pixels(width, height);
    const float w = static_cast<float>(width) - 2 * m, h = static_cast<float>(height) - 2 * m;
    const float strip = banner * canvas_scale({1920, 1080}, static_cast<int>(std::lround(w)),
                                              static_cast<int>(std::lround(h)));
    return {m, m + strip, w, h - strip};
}

// Every shown control under `root` lies on a `width` x `height` screen within `room` and takes a
// click at its centre. Returns how many controls were checked.
inline int expect_controls_fit(const Engine& engine, const GameObject& root, int width, int height,
                               const Rect& room) {
    auto nodes = layout_ui(engine, width, height);
    int controls = 0;
    for (const UiNode& n : nodes) {
        if (!n.object->get_component<Button>() || !UiEventSystem::takes_hit(n)) continue;
        bool under_root = false;
        for (const GameObject* p = n.object; p && !under_root; p = p->parent()) under_root = p == &root;
        if (!under_root) continue;
        ++controls;
        const Rect r = n.bounds();
        const std::string where = root.name() + "/" + n.object->name() + " at " + std::to_string(width) +
                                  "x" + std::to_string(height);
        EXPECT_GE(r.x, room.x - 0.01f) << where;
        EXPECT_LE(r.x + r.w, room.x + room.w + 0.01f) << where;
        EXPECT_GE(r.y, room.y - 0.01f) << where;
        EXPECT_LE(r.y + r.h, room.y + room.h + 0.01f) << where;
        GameObject* took = UiEventSystem::control_at(nodes, n.center());
        EXPECT_EQ(took, n.object) << where << " is covered by " << (took ? took->name() : "nothing");
    }
    return controls;
}

}  // namespace pc::test
