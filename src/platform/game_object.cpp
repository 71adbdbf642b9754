/*
 * Moves scene objects between owners and keeps their components' live state in step with the tree.
 * Ownership lies in the parent's children_ or, for a root, in the scene's roots_. set_active,
 * attach and set_parent finish in refresh_live, which walks the subtree and fires the component
 * callbacks. Those callbacks run inside the call that caused them, so they can change the tree
 * while it is being walked.
 */
#include "platform/game_object.hpp"

#include "platform/engine.hpp"

#include <algorithm>
#include <cassert>

namespace pc {

GameObject::GameObject(Engine& engine, Scene& scene, std::string name)
    : engine_(&engine), scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::active_in_hierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::set_active(bool on) {
    if (active_ == on) return;
    active_ = on;
    refresh_live();
}

// The back pointer is set before refresh_live, as awake and on_enable may run before this returns.
// The reference outlives growth of the vector, which moves only the owning pointers.
Component& GameObject::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    refresh_live();
    return ref;
}

// Brings every component of this tree in line with its activation: awake on first
// activation, then on_enable/on_disable on each change. Deactivation ends routines.
void GameObject::refresh_live() {
    bool was_live = false;
    // Counts by index and rereads the size, since a callback may attach another component and
    // reallocate the vector.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        was_live |= c.live_;
        bool on = scene_->is_live() && active_in_hierarchy() && !destroy_requested_;
        if (scene_->is_live() && !c.registered_) engine_->register_component(c);
        if (on && !c.awoken_) {
            // Set before the call, so a refresh started from within awake does not wake the
            // component twice.
            c.awoken_ = true;
            c.awake();
            // awake may have deactivated or destroyed the object, so the answer is worked out
            // again.
            on = scene_->is_live() && active_in_hierarchy() && !destroy_requested_;
        }
        bool want = on && c.enabled_ && !c.destroy_requested_;
        if (want != c.live_) {
            // Recorded before the callback, so a nested refresh sees the new state and does not
            // repeat it.
            c.live_ = want;
            engine_->refresh_ready(c);
            if (want)
                c.on_enable();
            else
                c.on_disable();
        }
    }
    // Disabling a component alone leaves the routines running; the object itself must be inactive
    // in the hierarchy.
    if (was_live && !active_in_hierarchy()) engine_->routines().stop_owned_by(*this);
    // Walks a copy, because callbacks may add or reorder children.
    std::vector<GameObject*> kids;
    kids.reserve(children_.size());
    for (auto& ch : children_) kids.push_back(ch.get());
    for (GameObject* ch : kids) ch->refresh_live();
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        assert(p != this && "an object cannot become its own descendant");
    // Read while the old parent is still linked, to be put back once the new one is.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    // Holds ownership between the two lists, so erasing the old slot does not delete the object.
    std::unique_ptr<GameObject> self;
    if (parent_) {
        self = parent_->take_child(*this);
    } else {
        auto& roots = scene_->roots_;
        auto it = std::find_if(roots.begin(), roots.end(), [&](auto& r) { return r.get() == this; });
        assert(it != roots.end());
        self = std::move(*it);
        roots.erase(it);
    }
    parent_ = parent;
    transform_.parent_ = parent ? &parent->transform_ : nullptr;
    if (parent) {
        if (parent->scene_ != scene_) {
            // The whole subtree changes scene before refresh_live asks whether that scene is live.
            std::vector<GameObject*> stack{this};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                o->scene_ = parent->scene_;
                for (auto& ch : o->children_) stack.push_back(ch.get());
            }
        }
        parent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    transform_.touch();
    if (keep_world) {
        transform_.set_position(pos);
        transform_.set_rotation(rot);
    }
    refresh_live();
}

std::unique_ptr<GameObject> GameObject::take_child(GameObject& c) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == &c; });
    assert(it != children_.end());
    std::unique_ptr<GameObject> out = std::move(*it);
    children_.erase(it);
    return out;
}

// For "Panel/Label" head is "Panel" and rest is "Label". When several siblings share a name, each
// is tried in order until one holds the rest of the path.
GameObject* GameObject::find_child(std::string_view path) const {
    std::string_view head = path.substr(0, path.find('/'));
    std::string_view rest = head.size() < path.size() ? path.substr(head.size() + 1) : std::string_view{};
    for (auto& ch : children_) {
        if (ch->name_ != head) continue;
        if (rest.empty()) return ch.get();
        if (GameObject* g = ch->find_child(rest)) return g;
    }
    return nullptr;
}

int GameObject::sibling_index() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::set_sibling_index(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int from = sibling_index();
    if (from < 0) return;
    // The index is the final place, counted after removal: in A, B, C, moving A to 2 gives B, C,
    // A. Values out of range go to the nearest end.
    int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto self = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(self));
}

void GameObject::set_as_last_sibling() {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    set_sibling_index(static_cast<int>(list.size()) - 1);
}

void GameObject::send_trigger_enter(Collider& other) {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.live_) c.on_trigger_enter(other);
    }
}

}  // namespace pc
