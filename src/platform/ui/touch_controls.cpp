/*
 * Maps touches to key events in two passes over shared state. The tracking pass updates which
 * button each finger holds, hit-testing against a layout made for that frame. The key pass then
 * compares the keys those buttons name with the keys held last frame and sends only the
 * differences. Tracking must come first, so that a lift releases its key in the same frame.
 */
#include "platform/ui/touch_controls.hpp"

#include "platform/engine.hpp"
#include "platform/screen.hpp"
#include "platform/ui/touch_button.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "platform/ui/ui_layout.hpp"

#include <algorithm>

namespace pc {
namespace {

bool lifted(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

// Null once the button is destroyed, hidden or disabled, so its key is released even though the
// finger is still down.
TouchButton* live_button(const Ref<GameObject>& ref) {
    GameObject* g = ref.get();
    if (!g || !g->active_in_hierarchy()) return nullptr;
    auto* b = g->get_component<TouchButton>();
    return b && b->is_active_and_enabled() ? b : nullptr;
}

}  // namespace

GameObject* TouchControls::button_at(const std::vector<UiNode>& nodes, Vec2 p) {
    for (GameObject* g = UiEventSystem::hit(nodes, p); g; g = g->parent())
        if (auto* b = g->get_component<TouchButton>(); b && b->is_active_and_enabled()) return g;
    return nullptr;
}

void TouchControls::begin_frame(Engine& engine) {
    // Nothing to do while no finger is down and none was held.
    if (engine.input().touches().empty() && fingers_.empty() && held_.empty()) return;
    if (const Screen* s = engine.service<Screen>()) process(engine, s->width, s->height);
}

void TouchControls::process(Engine& engine, int width, int height) {
    Input& in = engine.input();
    // Only a finger that lands or moves can change what it holds; a still one keeps its hold.
    const bool changing = std::any_of(in.touches().begin(), in.touches().end(), [&](const Touch& t) {
        return t.phase == TouchPhase::Began || (t.phase == TouchPhase::Moved && fingers_.count(t.finger_id));
    });
    // Stays empty when nothing changes, because track() reads the nodes only for the touches that
    // set `changing`.
    std::vector<UiNode> nodes;
    if (changing) nodes = layout_ui(engine, width, height);
    track(in, nodes);
    hold_keys(in);
}

void TouchControls::track(Input& in, const std::vector<UiNode>& nodes) {
    std::erase_if(fingers_, [&](const auto& f) {
        return std::none_of(in.touches().begin(), in.touches().end(),
                            [&](const Touch& t) { return t.finger_id == f.first && !lifted(t); });
    });
    for (const Touch& t : in.touches()) {
        if (lifted(t)) continue;
        auto it = fingers_.find(t.finger_id);
        if (t.phase == TouchPhase::Began) {
            // A reused finger id must not keep its previous hold when the new touch lands off any
            // button.
            if (it != fingers_.end()) fingers_.erase(it);
            if (GameObject* b = button_at(nodes, t.position)) {
                fingers_[t.finger_id] = b;
                in.claim_touch(t.finger_id);
            }
        } else if (it != fingers_.end() && t.phase == TouchPhase::Moved) {
            // A null result keeps the entry, so a finger that slid off can slide back on and hold
            // again.
            it->second = button_at(nodes, t.position);
        }
    }
}

void TouchControls::hold_keys(Input& in) {
    std::set<std::string> now;
    std::vector<Ref<GameObject>> shown;
    for (auto& [finger, ref] : fingers_) {
        if (TouchButton* b = live_button(ref)) {
            now.insert(b->key);
            shown.push_back(ref);
        }
    }
    // Comparing sets of keys means that sliding between two buttons with the same key sends
    // neither a release nor a press.
    for (const std::string& k : held_)
        if (!now.count(k)) in.key_event(k, false);
    for (const std::string& k : now)
        if (!held_.count(k)) in.key_event(k, true);
    held_ = std::move(now);
    for (const Ref<GameObject>& r : shown_held_)
        if (GameObject* g = r.get())
            if (auto* b = g->get_component<TouchButton>()) b->set_held(false);
    for (const Ref<GameObject>& r : shown) r->get_component<TouchButton>()->set_held(true);
    shown_held_ = std::move(shown);
}

}  // namespace pc
