/*
 * Turns one frame of mouse, touch, keyboard and gamepad input into hover, press, drag, focus and
 * cancel actions on UI controls. Each processed frame lays the UI out into nodes, picks the scope
 * that holds the focus, and then handles the pointer, Escape and navigation in that order, all
 * against the same nodes. Hit tests walk the nodes from the back of the list, where the topmost
 * ones are. The hovered, pressed and focused references left by one frame drive the easing of tint
 * and size at the start of the next, which runs even when there is no input.
 */
#include "platform/ui/ui_event_system.hpp"

#include "platform/engine.hpp"
#include "platform/gamepad.hpp"
#include "platform/screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/focus_scope.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pc {
namespace {

constexpr float kStickThreshold = 0.5f;

// One enabled group that is not interactable, on the object or on any ancestor, is enough to
// refuse; an interactable group further in cannot override it.
bool groups_allow(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* g = p->get_component<CanvasGroup>(); g && g->is_active_and_enabled() && !g->interactable)
            return false;
    return true;
}

// The object of the control (button or slider) that owns `o`, if any.
GameObject* control_of(GameObject* o) {
    // Asks only whether the component is enabled, not whether it accepts input, so a greyed-out
    // button still owns the hit instead of passing it to a control further up.
    for (; o; o = o->parent()) {
        if (auto* b = o->get_component<Button>(); b && b->is_active_and_enabled()) return o;
        if (auto* s = o->get_component<Slider>(); s && s->is_active_and_enabled()) return o;
    }
    return nullptr;
}

bool accepts(const GameObject& o) {
    if (auto* b = o.get_component<Button>()) return b->accepts_input();
    if (auto* s = o.get_component<Slider>())
        return s->interactable && s->is_active_and_enabled() && groups_allow(o);
    return false;
}

// Counts the object itself as within, so a control on the scope's own object belongs to that
// scope.
bool is_within(const GameObject& o, const GameObject& ancestor) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

// The channels are converted from sRGB to linear light before weighting; a channel of 0.5, for
// example, becomes about 0.214.
float luminance(Color c) {
    auto lin = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

bool any_down(const Input& in, std::initializer_list<std::string_view> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return in.get_key_down(k); });
}
bool any_held(const Input& in, std::initializer_list<std::string_view> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return in.get_key(k); });
}

}  // namespace

void UiEventSystem::begin_frame(Engine& engine) {
    // Runs before the idle check, so a look already changing finishes its easing after the input
    // stops.
    animate(engine.time().unscaled_delta_time());
    // Laying the UI out walks every object; with no input this frame there is nothing to
    // answer, and the next input lays it out afresh before anything reads it.
    if (engine.input().idle()) {
        nodes_.clear();
        return;
    }
    if (const Screen* s = engine.service<Screen>()) process(engine, s->width, s->height);
}

void UiEventSystem::process(Engine& engine, int width, int height) {
    nodes_ = layout_ui(engine, width, height);
    // The scope must be known before the focus check below and before the pointer is handled,
    // since both ask in_scope(). With no scope up that test fails for every object, so the focus
    // is cleared.
    scope_ = top_scope();
    if (GameObject* f = focused_.get(); f && !in_scope(*f)) focused_ = nullptr;
    Input& in = engine.input();
    handle_pointer(read_pointer(in));
    handle_cancel(in);
    handle_navigation(in);
}

// The topmost scope up that has a control to focus; a scope without any (a notice) leaves the
// focus to the one below it. With scopes up but none to focus, the topmost still holds it.
GameObject* UiEventSystem::top_scope() const {
    GameObject* first = nullptr;
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        auto* s = it->object->get_component<FocusScope>();
        // A scope faded to zero alpha does not count as up, even while its object is still active.
        if (!s || !s->is_active_and_enabled() || it->alpha <= 0) continue;
        const bool has_control = std::any_of(nodes_.begin(), nodes_.end(), [&](const UiNode& n) {
            return n.blocks_raycasts && accepts(*n.object) && is_within(*n.object, *it->object);
        });
        if (has_control) return it->object;
        if (!first) first = it->object;
    }
    return first;
}

bool UiEventSystem::in_scope(const GameObject& o) const {
    const GameObject* scope = scope_.get();
    return scope && is_within(o, *scope);
}

void UiEventSystem::handle_cancel(Input& in) {
    if (!in.get_key_down("escape")) return;
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        auto* s = it->object->get_component<FocusScope>();
        // A scope without a handler is passed over, so Escape can reach a lower scope that has
        // one.
        if (!s || !s->is_active_and_enabled() || it->alpha <= 0 || s->on_cancel.empty()) continue;
        // Consumed before the handler runs, and followed by a return, so one press closes at most
        // one scope.
        in.consume_key_down("escape");
        s->on_cancel.invoke();
        return;
    }
}

// Prefers the finger already followed, then a finger that has just landed, then the mouse. A
// second finger that lands while the first is followed is ignored, and stays ignored after the
// first lifts, because only a touch in its Began phase is picked up.
UiEventSystem::Pointer UiEventSystem::read_pointer(const Input& in) {
    Pointer p;
    const Touch* t = nullptr;
    // A finger an on-screen control holds is no pointer: another finger still taps the menus.
    for (const Touch& c : in.touches())
        if (c.finger_id == finger_ && !in.touch_claimed(c.finger_id)) t = &c;
    if (!t)
        for (const Touch& c : in.touches())
            if (c.phase == TouchPhase::Began && !in.touch_claimed(c.finger_id)) {
                t = &c;
                break;
            }
    if (t) {
        finger_ = t->finger_id;
        p.position = t->position;
        p.down = t->phase == TouchPhase::Began;
        p.up = t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled;
        p.held = !p.up;
        // Forgets the finger on its last frame, so the next touch to land can become the pointer.
        if (p.up) finger_ = -1;
        return p;
    }
    finger_ = -1;
    p.position = in.mouse_position();
    p.down = in.get_mouse_button_down(0);
    p.held = in.get_mouse_button(0);
    p.up = in.get_mouse_button_up(0);
    p.hovering = true;
    return p;
}

void UiEventSystem::handle_pointer(const Pointer& p) {
    GameObject* target = control_at(nodes_, p.position);
    // A finger hovers only while it is down, so lifting it clears the hover look; the mouse hovers
    // all the time.
    hovered_ = (p.hovering || p.held) ? target : nullptr;
    if (p.down) {
        // A press on a control that refuses input is not remembered, so enabling it before the
        // release does not make it click.
        pressed_ = target && accepts(*target) ? target : nullptr;
        dragging_ = pressed_ && pressed_->get_component<Slider>() ? pressed_.get() : nullptr;
        if (pressed_ && in_scope(*pressed_)) focused_ = pressed_;
    }
    // Follows the slider caught at the press, not the one now under the pointer, so the drag goes
    // on when the pointer leaves it.
    if ((p.down || p.held) && dragging_) drag(p.position);
    if (p.up) {
        GameObject* pressed = pressed_.get();
        // Cleared before the click, so a handler that asks pointer_on_control() no longer sees
        // this press. The down branch runs earlier in the same call, so a press and release in one
        // frame still click.
        pressed_ = nullptr;
        dragging_ = nullptr;
        if (pressed && pressed == target)
            if (auto* b = pressed->get_component<Button>()) b->click();
    }
}

void UiEventSystem::drag(Vec2 p) {
    GameObject* o = dragging_.get();
    auto* s = o ? o->get_component<Slider>() : nullptr;
    // Checked on every drag step, so a slider that stops accepting input in mid-drag stops
    // following the pointer.
    if (!s || !accepts(*o)) return;
    for (const UiNode& n : nodes_)
        if (n.object == o && n.rect.w > 0) {
            // Clamped, so a pointer past either end gives the end value. With a rectangle starting
            // at 100 and 200 wide, a pointer at 150 gives 0.25, which on a range of 10 to 50 sets
            // 20.
            float t = std::clamp((p.x - n.rect.x) / n.rect.w, 0.0f, 1.0f);
            s->set_value(s->min_value + (s->max_value - s->min_value) * t);
            return;
        }
}

bool UiEventSystem::takes_hit(const UiNode& n) {
    if (n.alpha <= 0) return false;
    // A slider takes the pointer across its whole rectangle, even without a graphic on its own
    // object.
    if (auto* s = n.object->get_component<Slider>(); s && s->is_active_and_enabled()) return true;
    auto* g = n.object->get_component<Graphic>();
    if (!g || !g->raycast_target || !g->is_active_and_enabled() || g->color.a <= 0) return false;
    if (auto* t = dynamic_cast<const Text*>(g); t && t->text.empty()) return false;
    return true;
}

GameObject* UiEventSystem::hit(const std::vector<UiNode>& nodes, Vec2 p) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->blocks_raycasts && it->contains(p) && takes_hit(*it)) return it->object;
    return nullptr;
}

// Only the topmost hit is asked for its control, so a plain panel in front gives null instead of
// the button behind it.
GameObject* UiEventSystem::control_at(const std::vector<UiNode>& nodes, Vec2 p) {
    return control_of(hit(nodes, p));
}

// The result points into nodes_ and is valid only until the next layout. It keeps the node order,
// which is the order Tab follows.
std::vector<const UiNode*> UiEventSystem::focus_candidates(const GameObject* scope) const {
    std::vector<const UiNode*> out;
    if (!scope) return out;
    for (const UiNode& n : nodes_) {
        if (n.rect.w <= 0 || n.rect.h <= 0 || !n.blocks_raycasts || !is_within(*n.object, *scope)) continue;
        if (!n.object->get_component<Button>() && !n.object->get_component<Slider>()) continue;
        // Reachable only when nothing in front covers its centre.
        if (accepts(*n.object) && control_at(nodes_, n.center()) == n.object) out.push_back(&n);
    }
    return out;
}

void UiEventSystem::handle_navigation(const Input& in) {
    using namespace gamepad;
    Vec2 dir{};
    // Later checks overwrite earlier ones: right wins over the other keys, and a stick push wins
    // over any key.
    if (any_down(in, {"up", kDpadUp})) dir = {0, 1};
    if (any_down(in, {"down", kDpadDown})) dir = {0, -1};
    if (any_down(in, {"left", kDpadLeft})) dir = {-1, 0};
    if (any_down(in, {"right", kDpadRight})) dir = {1, 0};
    Vec2 stick{in.get_axis(kLeftX), in.get_axis(kLeftY)};
    // Fires only when the stick crosses the threshold: going from 0.3 to 0.6 moves once, and
    // holding it at 0.8 does not repeat.
    if (std::abs(stick.x) >= kStickThreshold && std::abs(stick_.x) < kStickThreshold)
        dir = {std::copysign(1.0f, stick.x), 0};
    if (std::abs(stick.y) >= kStickThreshold && std::abs(stick_.y) < kStickThreshold)
        dir = {0, std::copysign(1.0f, stick.y)};
    stick_ = stick;
    bool tab = in.get_key_down("tab");

    if (dir.x != 0 || dir.y != 0 || tab) {
        auto candidates = focus_candidates(scope_.get());
        GameObject* f = focused_.get();
        bool valid = f && std::any_of(candidates.begin(), candidates.end(),
                                      [&](const UiNode* n) { return n->object == f; });
        // With no usable focus, the first key press only places the focus and does not also move
        // it.
        if (!valid) {
            // The first control in reading order: top row first, then left to right.
            auto first =
                std::min_element(candidates.begin(), candidates.end(), [](const UiNode* a, const UiNode* b) {
                    Rect ra = a->bounds(), rb = b->bounds();
                    float ay = ra.y + ra.h, by = rb.y + rb.h;
                    // Only exactly equal top edges count as one row; a control half a unit higher
                    // comes first even if it is further right.
                    return ay != by ? ay > by : ra.x < rb.x;
                });
            focused_ = first == candidates.end() ? nullptr : (*first)->object;
        } else if (tab) {
            auto it = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const UiNode* n) { return n->object == f; });
            // Wraps from the last control to the first. The search cannot fail here, since `valid`
            // has already found the focus among the candidates.
            focused_ = (++it == candidates.end() ? candidates.front() : *it)->object;
        } else if (dir.x != 0 && f->get_component<Slider>()) {
            // Left and right change a focused slider's value, so only up, down or Tab leave it.
            step_slider(*f, dir.x);
        } else {
            move_focus(dir);
        }
    }

    if (!scope_) {
        // Cleared so that no control keeps the pressed look after the last scope closes.
        submit_held_ = false;
        return;
    }
    bool submit_down = any_down(in, {"return", "enter", kA});
    submit_held_ = any_held(in, {"return", "enter", kA});
    if (submit_down)
        if (GameObject* f = focused_.get())
            if (auto* b = f->get_component<Button>()) b->click();
}

void UiEventSystem::move_focus(Vec2 dir) {
    GameObject* f = focused_.get();
    const UiNode* from = nullptr;
    auto candidates = focus_candidates(scope_.get());
    for (const UiNode* n : candidates)
        if (n->object == f) from = n;
    if (!from) return;
    Vec2 c0 = from->center();
    const UiNode* best = nullptr;
    float best_score = std::numeric_limits<float>::max();
    for (const UiNode* n : candidates) {
        if (n == from) continue;
        Vec2 d = n->center() - c0;
        float along = d.x * dir.x + d.y * dir.y;
        // Skips controls behind or level with the current one, so the focus stays put when nothing
        // lies that way.
        if (along <= 1) continue;
        float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Sideways distance counts double, favouring controls straight ahead. Moving right, one
        // 100 ahead scores 100 and beats one 60 ahead and 30 aside, which scores 120.
        float score = along + 2 * across;
        if (score < best_score) best_score = score, best = n;
    }
    if (best) focused_ = best->object;
}

void UiEventSystem::step_slider(GameObject& o, float direction) {
    auto* s = o.get_component<Slider>();
    // A continuous slider moves a tenth of its range for each press: 0.5 on a range of 0 to 5.
    float step = s->whole_numbers ? 1.0f : (s->max_value - s->min_value) * 0.1f;
    s->set_value(s->value() + direction * step);
}

Color UiEventSystem::tint(const GameObject& o) const {
    for (const Motion& m : moving_)
        if (m.object.get() == &o) return m.tint;
    return target_tint(o);
}

float UiEventSystem::scale(const GameObject& o) const {
    for (const Motion& m : moving_)
        if (m.object.get() == &o) return m.scale;
    return 1;
}

float UiEventSystem::target_scale(const GameObject& o) const {
    if (!accepts(o)) return 1;
    // The pointer must still be over the pressed control, so sliding off undoes the pressed look,
    // just as releasing there would not click.
    if ((pressed_ == &o && hovered_ == &o) || (focused_ == &o && submit_held_)) return looks.press_scale;
    if (hovered_ == &o || focused_ == &o) return looks.hover_scale;
    return 1;
}

// Only the few controls that are, or were just now, hovered, pressed or focused are eased; the
// rest show their state's look at once.
void UiEventSystem::animate(float seconds) {
    for (const Ref<GameObject>& r : {hovered_, pressed_, focused_}) {
        GameObject* o = r.get();
        if (!o || !control_of(o) || control_of(o) != o) continue;
        if (std::none_of(moving_.begin(), moving_.end(),
                         [&](const Motion& m) { return m.object.get() == o; }))
            moving_.push_back({r, target_tint(*o), 1});
    }
    // The share of a full change covered this frame. With the default looks, a frame of 0.02
    // seconds gives 0.2, so the size moves by 0.2 of 0.11, or 0.022. A duration of zero covers the
    // whole span at once.
    const float step = looks.seconds > 0 ? seconds / looks.seconds : 1;
    auto toward = [&](float from, float to, float span) {
        // The lower limit keeps the size moving when the hover and press scales are equal. The min
        // and max below stop exactly on the target, which the equality test for `settled` relies
        // on.
        const float d = std::max(span, 1e-3f) * step;
        return from < to ? std::min(from + d, to) : std::max(from - d, to);
    };
    const float span = looks.hover_scale - looks.press_scale;
    // The predicate also advances each motion before deciding whether to drop it.
    std::erase_if(moving_, [&](Motion& m) {
        GameObject* o = m.object.get();
        if (!o || !o->active_in_hierarchy()) return true;
        const Color tt = target_tint(*o);
        const float ts = target_scale(*o);
        m.tint = {toward(m.tint.r, tt.r, 1), toward(m.tint.g, tt.g, 1), toward(m.tint.b, tt.b, 1),
                  toward(m.tint.a, tt.a, 1)};
        m.scale = toward(m.scale, ts, span);
        const bool settled =
            m.tint.r == tt.r && m.tint.g == tt.g && m.tint.b == tt.b && m.tint.a == tt.a && m.scale == ts;
        // Dropped only at rest at size 1, where tint() and scale() return the same values without
        // the entry, so nothing jumps.
        return settled && ts == 1 && o != hovered_.get() && o != pressed_.get() && o != focused_.get();
    });
}

Color UiEventSystem::target_tint(const GameObject& o) const {
    if (!o.get_component<Button>() && !o.get_component<Slider>()) return looks.normal;
    // The order of the tests sets the priority: disabled, pressed, hovered, then focused.
    if (!accepts(o)) return looks.disabled;
    if ((pressed_ == &o && hovered_ == &o) || (focused_ == &o && submit_held_)) return looks.pressed;
    if (hovered_ == &o) return looks.hovered;
    if (focused_ == &o) return looks.focused;
    return looks.normal;
}

float contrast_ratio(Color a, Color b) {
    float la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the argument order does not matter. White against a grey
    // of 0.5 gives 1.05 / 0.264, about 4.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color focus_outline_color(Color control) {
    // A tie goes to white.
    return contrast_ratio(control, Color::white()) >= contrast_ratio(control, Color::black())
               ? Color::white()
               : Color::black();
}

}  // namespace pc
