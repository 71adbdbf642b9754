/*
 * Turns the active canvases and the objects under them into one flat list of nodes holding pixel
 * rectangles, accumulated transforms and opacity. layout_ui first works out the safe area and the
 * strips claimed by reserving canvases, then gives each canvas its own scale and origin and
 * descends from its root. Rectangles stay in canvas units on the way down and become pixels only
 * when a node is written, while rotation and scale travel separately as a UiTransform. visit and
 * visit_children call each other, passing opacity and raycast blocking by value, so a branch
 * affects only its own descendants.
 */
#include "platform/ui/ui_layout.hpp"

#include "platform/engine.hpp"
#include "platform/screen.hpp"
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

// The map is built in pixels about the element's pivot, before any parent's turn or scale; visit
// puts the parent's map on top. An object without a RectTransform adds nothing, even if its
// Transform is turned or scaled.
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
    // The exact test keeps untouched elements at a true identity, so visit can pass the parent's
    // map on unchanged and no rounding creeps in from the pivot arithmetic.
    if (q.x == 0 && q.y == 0 && q.z == 0 && s.x == 1 && s.y == 1) return {};
    // A screen element turns only about the axis out of the screen.
    const float degrees = 2 * std::atan2(q.z, q.w) * 180 / std::numbers::pi_v<float>;
    // A rectangle starting at x = 100 and 200 pixels wide with pivot.x 0.25 turns about x = 150.
    Vec2 pivot{screen.x + screen.w * rt->pivot.x, screen.y + screen.h * rt->pivot.y};
    return UiTransform::about(pivot, degrees, {s.x, s.y});
}

void visit(GameObject& o, const Rect& units, const Context& ctx, const UiTransform& parent_xf, float alpha,
           bool blocks, std::vector<UiNode>& out);

// The children's rectangles: by their anchors, or in a row when the element has a layout group.
void visit_children(GameObject& o, const Rect& units, const Context& ctx, const UiTransform& xf, float alpha,
                    bool blocks, std::vector<UiNode>& out) {
    // A nested canvas is left out with its whole subtree, because layout_ui lays out each shown
    // canvas from its own root; taking it here too would list its objects twice.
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
    // In a group only size_delta counts and the anchors are ignored. Children without a
    // RectTransform take no room and add no gap.
    std::vector<GameObject*> placed;
    float along = 0, across = 0;
    for (GameObject* c : kids)
        if (auto* rt = c->get_component<RectTransform>()) {
            placed.push_back(c);
            along += row ? rt->size_delta.x : rt->size_delta.y;
            across = std::max(across, row ? rt->size_delta.y : rt->size_delta.x);
        }
    // The empty case is tested first because size() is unsigned and 0 - 1 would wrap to a huge
    // count.
    const float gaps = group->spacing * static_cast<float>(placed.empty() ? 0 : placed.size() - 1);
    const Rect inner{units.x + group->padding_left, units.y + group->padding_bottom,
                     std::max(0.0f, units.w - group->padding_left - group->padding_right),
                     std::max(0.0f, units.h - group->padding_top - group->padding_bottom)};
    const float room_along = row ? inner.w : inner.h, room_across = row ? inner.h : inner.w;
    float k = 1;
    // Children are only ever shrunk, and the spacing keeps its size. Three children 100 wide with
    // spacing 10 in 260 units give k = (260 - 20) / 300 = 0.8.
    if (along + gaps > room_along && along > 0) k = std::max(0.0f, room_along - gaps) / along;
    // Tested with the k found above, so this can only lower it further. Continuing the example,
    // children 50 high become 40; with 30 units of height k drops to 30 / 50 = 0.6, which keeps
    // their proportions.
    if (across * k > room_across && across > 0) k = room_across / across;
    // Must follow both limits on k. In the example 300 * 0.6 + 20 = 200 is used, so a centred row
    // starts 30 units in from the left.
    const float used = along * k + gaps;
    // Alignment 0 is the left or top edge; y grows upwards on screen.
    float cursor = row ? inner.x + (inner.w - used) * group->child_alignment.x
                       : inner.y + inner.h - (inner.h - used) * group->child_alignment.y;
    // Walks kids rather than placed so that the nodes come out in sibling order, which is also the
    // drawing order.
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
            // In a column the cursor marks the top edge of the next child, while a Rect's y is its
            // bottom, so the height comes off before the rectangle is made and the spacing after.
            cursor -= h;
            r = {inner.x + (inner.w - w) * group->child_alignment.x, cursor, w, h};
            cursor -= group->spacing;
        }
        visit(*c, r, ctx, xf, alpha, blocks, out);
    }
}

void visit(GameObject& o, const Rect& units, const Context& ctx, const UiTransform& parent_xf, float alpha,
           bool blocks, std::vector<UiNode>& out) {
    // The group covers this object as well as its descendants. Once blocks is false, no group
    // further down can turn it back on.
    if (auto* g = o.get_component<CanvasGroup>(); g && g->enabled()) {
        alpha *= g->alpha();
        blocks = blocks && g->blocks_raycasts;
    }
    const Rect screen = to_screen(units, ctx);
    const UiTransform own = own_transform(o, screen, ctx.ui);
    const UiTransform xf = own.identity() ? parent_xf : parent_xf * own;
    // Written before the children so that they are drawn over their parent.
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
    // Dividing by a determinant near zero would blow up, so every point is sent to (1e30, 1e30)
    // instead, far outside the rectangle that UiNode::contains tests.
    if (std::abs(det) < 1e-12f) return {0, 0, 0, 0, 1e30f, 1e30f};  // a collapsed element covers nothing
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

UiTransform UiTransform::about(Vec2 pivot, float degrees, Vec2 scale) {
    const float r = degrees * std::numbers::pi_v<float> / 180;
    const float cs = std::cos(r), sn = std::sin(r);
    // Scales along the element's own axes first, then turns.
    UiTransform m{cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, 0, 0};
    // The translation is chosen so that the pivot maps to itself. For 90 degrees about (10, 0) at
    // scale 1, tx = 10 and ty = -10, and (10, 0) lands on (10, 0) again.
    m.tx = pivot.x - (m.a * pivot.x + m.c * pivot.y);
    m.ty = pivot.y - (m.b * pivot.x + m.d * pivot.y);
    return m;
}

Rect UiNode::bounds() const {
    Vec2 corners[4] = {transform.apply({rect.x, rect.y}), transform.apply({rect.x + rect.w, rect.y}),
                       transform.apply({rect.x, rect.y + rect.h}),
                       transform.apply({rect.x + rect.w, rect.y + rect.h})};
    // All four corners are compared because a turn or a negative scale can make any of them the
    // lowest or leftmost.
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (Vec2 p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

float canvas_scale(Vec2 reference, int width, int height) {
    // The result must stay above zero, since layout_ui divides by it; an area squeezed to no
    // height also ends up here.
    if (reference.x <= 0 || reference.y <= 0 || width <= 0 || height <= 0) return 1;
    return std::min(static_cast<float>(width) / reference.x, static_cast<float>(height) / reference.y);
}

namespace {

float scale_within(const Canvas& c, float width, float height) {
    return canvas_scale(c.reference_resolution, static_cast<int>(std::lround(width)),
                        static_cast<int>(std::lround(height)));
}

std::vector<Canvas*> shown_canvases(const Engine& engine) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : engine.find_objects_of_type<Canvas>())
        if (c->is_active_and_enabled()) canvases.push_back(c);
    // The stable sort keeps canvases of equal sort_order in the order they were found, so they do
    // not swap depth.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
    return canvases;
}

// The pixels the reserving canvases (banners) claim at the bottom and the top of `area`.
std::pair<float, float> reserved_strips(const std::vector<Canvas*>& canvases, const Rect& area) {
    // Strips at the same edge overlap rather than stack: banners claiming 50 and 80 pixels reserve
    // 80.
    float bottom = 0, top = 0;
    for (const Canvas* c : canvases) {
        const float s = scale_within(*c, area.w, area.h);
        bottom = std::max(bottom, c->reserve_bottom * s);
        top = std::max(top, c->reserve_top * s);
    }
    // Capping each strip at half keeps the height left between them from going negative: in an
    // area 600 high, claims of 400 and 350 become 300 each and leave 0.
    return {std::min(bottom, area.h * 0.5f), std::min(top, area.h * 0.5f)};
}

// Where the UI may go: the screen less the safe margin the player set.
Rect safe_area(const Engine& engine, int width, int height) {
    const Screen* screen = engine.service<Screen>();
    const float m = screen ? screen->safe_inset_pixels(width, height) : 0;
    return {m, m, static_cast<float>(width) - 2 * m, static_cast<float>(height) - 2 * m};
}

bool reserving(const Canvas& c) { return c.reserve_bottom > 0 || c.reserve_top > 0; }

// The rectangle canvas `c` lays out in: a banner's the whole safe area, any other's what the
// banners leave of it.
Rect canvas_area(const Canvas& c, const Rect& area, std::pair<float, float> strips) {
    if (reserving(c)) return area;
    return {area.x, area.y + strips.first, area.w, area.h - strips.first - strips.second};
}

}  // namespace

float laid_out_scale(const Engine& engine, const Canvas& canvas, int width, int height) {
    // These steps must match those in layout_ui, or the scale reported here would differ from the
    // one used for the nodes.
    const Rect area = safe_area(engine, width, height);
    const Rect r = canvas_area(canvas, area, reserved_strips(shown_canvases(engine), area));
    return scale_within(canvas, r.w, r.h);
}

std::vector<UiNode> layout_ui(const Engine& engine, int width, int height) {
    const std::vector<Canvas*> canvases = shown_canvases(engine);
    const Rect area = safe_area(engine, width, height);
    // Taken from all shown canvases before any is laid out, so a banner late in the sort order
    // still pushes back those before it.
    const auto strips = reserved_strips(canvases, area);
    std::vector<UiNode> out;
    for (Canvas* c : canvases) {
        const Rect r = canvas_area(*c, area, strips);
        const Context ctx{scale_within(*c, r.w, r.h), {r.x, r.y}, engine.service<UiEventSystem>()};
        // The canvas can be larger than its reference: a 1920 x 1080 reference in 1280 x 1024
        // pixels scales by 2/3 and gets 1920 x 1536 units.
        const Rect units{0, 0, r.w / ctx.scale, r.h / ctx.scale};
        // The root does not go through visit, so its group is counted here, once, along with those
        // of its ancestors.
        float alpha = 1;
        bool blocks = true;
        // The canvas's own panel group and those above it still fade and switch it.
        for (GameObject* p = &c->game_object(); p; p = p->parent())
            if (auto* g = p->get_component<CanvasGroup>(); g && g->enabled()) {
                alpha *= g->alpha();
                blocks = blocks && g->blocks_raycasts;
            }
        GameObject& root = c->game_object();
        // The root gets an identity transform: a rotation or scale on the canvas object itself has
        // no effect on the layout.
        out.push_back({&root, r, {}, alpha, ctx.scale, blocks});
        visit_children(root, units, ctx, {}, alpha, blocks, out);
    }
    return out;
}

}  // namespace pc
