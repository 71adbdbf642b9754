#include "platform/ui/ui_layout.hpp"

#include "platform/engine.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/layout_group.hpp"
#include "platform/ui/ui_event_system.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pc {
namespace {

struct Context {
    float scale;
    Vec2 origin;                        // screen pixels of the canvas's bottom-left corner
    const UiEventSystem* ui = nullptr;  // eases the controls' sizes
};

Rect to_screen(const Rect& units, const Context& ctx) {
    return {ctx.origin.x + units.x * ctx.scale, ctx.origin.y + units.y * ctx.scale, units.w * ctx.scale,
            units.h * ctx.scale};
}

UiTransform own_transform(const GameObject& o, const Rect& screen, const UiEventSystem* ui) {
    const auto* rt = o.get_component<RectTransform>();
    if (!rt) return {};
    const Transform& t = o.transform();
    Vec3 s = t.local_scale();
    if (ui) {
        const float k = ui->scale(o);
        s.x *= k;
        s.y *= k;
    }
    const Quat q = t.local_rotation();
    if (q.x == 0 && q.y == 0 && q.z == 0 && s.x == 1 && s.y == 1) return {};
    // A screen element turns only about the axis out of the screen.
    const float degrees = 2 * std::atan2(q.z, q.w) * 180 / std::numbers::pi_v<float>;
    Vec2 pivot{screen.x + screen.w * rt->pivot.x, screen.y + screen.h * rt->pivot.y};
    return UiTransform::about(pivot, degrees, {s.x, s.y});
}

void visit(GameObject& o, const Rect& units, const Context& ctx, const UiTransform& parent_xf, float alpha,
           bool blocks, std::vector<UiNode>& out);

// The children's rectangles: by their anchors, or in a row when the element has a layout group.
void visit_children(GameObject& o, const Rect& units, const Context& ctx, const UiTransform& xf, float alpha,
                    bool blocks, std::vector<UiNode>& out) {
    std::vector<GameObject*> kids;
    for (std::size_t i = 0; i < o.child_count(); ++i)
        if (GameObject* c = o.child(i); c && c->active_self() && !c->get_component<Canvas>())
            kids.push_back(c);
    auto* group = o.get_component<LayoutGroup>();
    if (!group || !group->enabled()) {
        for (GameObject* c : kids) {
            Rect r = units;
            if (auto* rt = c->get_component<RectTransform>()) r = layout_rect(*rt, units);
            visit(*c, r, ctx, xf, alpha, blocks, out);
        }
        return;
    }
    const bool row = group->axis == LayoutGroup::Axis::Horizontal;
    std::vector<GameObject*> placed;
    float along = 0, across = 0;
    for (GameObject* c : kids)
        if (auto* rt = c->get_component<RectTransform>()) {
            placed.push_back(c);
            along += row ? rt->size_delta.x : rt->size_delta.y;
            across = std::max(across, row ? rt->size_delta.y : rt->size_delta.x);
        }
    const float gaps = group->spacing * static_cast<float>(placed.empty() ? 0 : placed.size() - 1);
    const Rect inner{units.x + group->padding_left, units.y + group->padding_bottom,
                     std::max(0.0f, units.w - group->padding_left - group->padding_right),
                     std::max(0.0f, units.h - group->padding_top - group->padding_bottom)};
    const float room_along = row ? inner.w : inner.h, room_across = row ? inner.h : inner.w;
    float k = 1;
    if (along + gaps > room_along && along > 0) k = std::max(0.0f, room_along - gaps) / along;
    if (across * k > room_across && across > 0) k = room_across / across;
    const float used = along * k + gaps;
    // Alignment 0 is the left or top edge; y grows upwards on screen.
    float cursor = row ? inner.x + (inner.w - used) * group->child_alignment.x
                       : inner.y + inner.h - (inner.h - used) * group->child_alignment.y;
    for (GameObject* c : kids) {
        auto* rt = c->get_component<RectTransform>();
        if (!rt) {
            visit(*c, units, ctx, xf, alpha, blocks, out);
            continue;
        }
        const float w = rt->size_delta.x * k, h = rt->size_delta.y * k;
        Rect r;
        if (row) {
            r = {cursor, inner.y + (inner.h - h) * (1 - group->child_alignment.y), w, h};
            cursor += w + group->spacing;
        } else {
            cursor -= h;
            r = {inner.x + (inner.w - w) * group->child_alignment.x, cursor, w, h};
            cursor -= group->spacing;
        }
        visit(*c, r, ctx, xf, alpha, blocks, out);
    }
}

void visit(GameObject& o, const Rect& units, const Context& ctx, const UiTransform& parent_xf, float alpha,
           bool blocks, std::vector<UiNode>& out) {
    if (auto* g = o.get_component<CanvasGroup>(); g && g->enabled()) {
        alpha *= g->alpha();
        blocks = blocks && g->blocks_raycasts;
    }
    const Rect screen = to_screen(units, ctx);
    const UiTransform own = own_transform(o, screen, ctx.ui);
    const UiTransform xf = own.identity() ? parent_xf : parent_xf * own;
    out.push_back({&o, screen, xf, alpha, ctx.scale, blocks});
    visit_children(o, units, ctx, xf, alpha, blocks, out);
}

}  // namespace

UiTransform UiTransform::operator*(const UiTransform& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
}

UiTransform UiTransform::inverse() const {
    const float det = a * d - b * c;
    if (std::abs(det) < 1e-12f) return {0, 0, 0, 0, 1e30f, 1e30f};  // a collapsed element covers nothing
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

UiTransform UiTransform::about(Vec2 pivot, float degrees, Vec2 scale) {
    const float r = degrees * std::numbers::pi_v<float> / 180;
    const float cs = std::cos(r), sn = std::sin(r);
    UiTransform m{cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, 0, 0};
    m.tx = pivot.x - (m.a * pivot.x + m.c * pivot.y);
    m.ty = pivot.y - (m.b * pivot.x + m.d * pivot.y);
    return m;
}

Rect UiNode::bounds() const {
    Vec2 corners[4] = {transform.apply({rect.x, rect.y}), transform.apply({rect.x + rect.w, rect.y}),
                       transform.apply({rect.x, rect.y + rect.h}),
                       transform.apply({rect.x + rect.w, rect.y + rect.h})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (Vec2 p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

float canvas_scale(Vec2 reference, int width, int height) {
    if (reference.x <= 0 || reference.y <= 0 || width <= 0 || height <= 0) return 1;
    return std::min(static_cast<float>(width) / reference.x, static_cast<float>(height) / reference.y);
}

std::vector<UiNode> layout_ui(const Engine& engine, int width, int height) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : engine.find_objects_of_type<Canvas>())
        if (c->is_active_and_enabled()) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
    float bottom = 0, top = 0;  // pixels claimed by reserving canvases
    for (const Canvas* c : canvases) {
        const float s = canvas_scale(c->reference_resolution, width, height);
        bottom = std::max(bottom, c->reserve_bottom * s);
        top = std::max(top, c->reserve_top * s);
    }
    const float fh = static_cast<float>(height);
    bottom = std::min(bottom, fh * 0.5f);
    top = std::min(top, fh * 0.5f);
    std::vector<UiNode> out;
    for (Canvas* c : canvases) {
        const bool reserving = c->reserve_bottom > 0 || c->reserve_top > 0;
        const float y0 = reserving ? 0 : bottom;
        const float h = reserving ? fh : fh - bottom - top;
        const int ih = static_cast<int>(std::lround(h));
        const Context ctx{
            canvas_scale(c->reference_resolution, width, ih), {0, y0}, engine.service<UiEventSystem>()};
        const Rect units{0, 0, static_cast<float>(width) / ctx.scale, h / ctx.scale};
        float alpha = 1;
        bool blocks = true;
        // The canvas's own panel group and those above it still fade and switch it.
        for (GameObject* p = &c->game_object(); p; p = p->parent())
            if (auto* g = p->get_component<CanvasGroup>(); g && g->enabled()) {
                alpha *= g->alpha();
                blocks = blocks && g->blocks_raycasts;
            }
        GameObject& root = c->game_object();
        out.push_back({&root, {0, y0, static_cast<float>(width), h}, {}, alpha, ctx.scale, blocks});
        visit_children(root, units, ctx, {}, alpha, blocks, out);
    }
    return out;
}

}  // namespace pc
