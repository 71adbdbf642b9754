#include "platform/ui/ui_layout.hpp"

#include "platform/engine.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

void visit(GameObject& o, const Rect& parent_units, float scale, float alpha, bool blocks,
           std::vector<UiNode>& out) {
    Rect units = parent_units;
    if (auto* rt = o.get_component<RectTransform>()) units = layout_rect(*rt, parent_units);
    if (auto* g = o.get_component<CanvasGroup>(); g && g->enabled()) {
        alpha *= g->alpha();
        blocks = blocks && g->blocks_raycasts;
    }
    out.push_back(
        {&o, {units.x * scale, units.y * scale, units.w * scale, units.h * scale}, alpha, scale, blocks});
    for (std::size_t i = 0; i < o.child_count(); ++i) {
        GameObject* c = o.child(i);
        if (c && c->active_self() && !c->get_component<Canvas>()) visit(*c, units, scale, alpha, blocks, out);
    }
}

}  // namespace

float canvas_scale(Vec2 reference, int width, int height) {
    if (reference.x <= 0 || reference.y <= 0 || width <= 0 || height <= 0) return 1;
    return std::sqrt(static_cast<float>(width) / reference.x * static_cast<float>(height) / reference.y);
}

std::vector<UiNode> layout_ui(const Engine& engine, int width, int height) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : engine.find_objects_of_type<Canvas>())
        if (c->is_active_and_enabled()) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
    std::vector<UiNode> out;
    for (Canvas* c : canvases) {
        float scale = canvas_scale(c->reference_resolution, width, height);
        Rect units{0, 0, static_cast<float>(width) / scale, static_cast<float>(height) / scale};
        float alpha = 1;
        bool blocks = true;
        // Panel groups above the canvas still fade and switch it.
        for (GameObject* p = c->game_object().parent(); p; p = p->parent())
            if (auto* g = p->get_component<CanvasGroup>(); g && g->enabled()) {
                alpha *= g->alpha();
                blocks = blocks && g->blocks_raycasts;
            }
        GameObject& root = c->game_object();
        out.push_back(
            {&root, {0, 0, static_cast<float>(width), static_cast<float>(height)}, alpha, scale, blocks});
        for (std::size_t i = 0; i < root.child_count(); ++i) {
            GameObject* ch = root.child(i);
            if (ch && ch->active_self() && !ch->get_component<Canvas>())
                visit(*ch, units, scale, alpha, blocks, out);
        }
    }
    return out;
}

}  // namespace pc
