#pragma once

#include "platform/ref.hpp"
#include "platform/transform.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace pc {

class Collider;
class Component;
class Engine;
class Scene;

// A node of a scene: a name, a tag, an own active flag, ordered children, a transform and
// components. It is owned by its parent, or by its scene when it is a root.
class GameObject : public Lifeline {
public:
    GameObject(Engine& engine, Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    // Defined in the .cpp, as destroying components_ needs the full Component type, which is not
    // known here.
    ~GameObject();

    [[nodiscard]] const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool compare_tag(std::string_view tag) const { return tag_ == tag; }

    [[nodiscard]] bool active_self() const { return active_; }
    [[nodiscard]] bool active_in_hierarchy() const;
    void set_active(bool on);
    // An inactive part its scene shows as soon as it starts (a world its manager shows on its
    // first frame): a renderer that readies a scene before it goes live readies it too.
    [[nodiscard]] bool ready_while_hidden() const { return ready_while_hidden_; }
    void set_ready_while_hidden(bool ready) { ready_while_hidden_ = ready; }

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] Engine& engine() const { return *engine_; }
    [[nodiscard]] Scene& scene() const { return *scene_; }
    // True from the request on, while the object itself still exists.
    [[nodiscard]] bool is_destroyed() const { return destroy_requested_; }

    [[nodiscard]] GameObject* parent() const { return parent_; }
    // Keeps the world position and rotation unless told otherwise.
    void set_parent(GameObject* parent, bool keep_world = true);
    [[nodiscard]] std::size_t child_count() const { return children_.size(); }
    [[nodiscard]] GameObject* child(std::size_t i) const {
        return i < children_.size() ? children_[i].get() : nullptr;
    }
    // A descendant by a path of names separated by '/', e.g. "Panel/Label".
    [[nodiscard]] GameObject* find_child(std::string_view path) const;
    // The place among the parent's children, or among the scene's roots for an object without a
    // parent; -1 when it is not in that list.
    [[nodiscard]] int sibling_index() const;
    void set_sibling_index(int index);
    void set_as_last_sibling();
    void set_as_first_sibling() { set_sibling_index(0); }

    // On an active object in a live scene awake() has run, and on_enable() too if the component is
    // enabled, before this returns. Fields the caller sets on the result come too late for them.
    template <class T, class... Args>
    T& add_component(Args&&... args);
    template <class T>
    [[nodiscard]] T* get_component() const;
    template <class T>
    [[nodiscard]] std::vector<T*> get_components() const;
    // This object or the nearest ancestor that has one.
    template <class T>
    [[nodiscard]] T* get_component_in_parent() const;
    // Looks at this object first, then at its descendants depth first.
    template <class T>
    [[nodiscard]] T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Delivers on_trigger_enter to every active, enabled component of this object.
    void send_trigger_enter(Collider& other);

private:
    friend class Component;
    friend class Engine;
    friend class Scene;

    Component& attach(std::unique_ptr<Component> c);
    void refresh_live();
    std::unique_ptr<GameObject> take_child(GameObject& c);
    template <class T>
    void collect_in_children(std::vector<T*>& out, bool include_inactive, bool first_only) const;

    Engine* engine_;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool ready_while_hidden_ = false;
    bool destroy_requested_ = false;
    GameObject* parent_ = nullptr;
    // The members after this one are destroyed first, children_ and then components_, so the
    // transform still exists while they go.
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

}  // namespace pc

#include "platform/component.hpp"

namespace pc {

template <class T, class... Args>
T& GameObject::add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

namespace detail {
// Components are looked up every frame: a final class is matched by its exact type, far
// cheaper than a cast that searches the class hierarchy.
template <class T>
T* component_as(Component* c) {
    if constexpr (std::is_final_v<T>)
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
T* GameObject::get_component() const {
    for (const auto& c : components_)
        if (!c->is_destroyed())
            if (auto* t = detail::component_as<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->is_destroyed())
            if (auto* t = detail::component_as<T>(c.get())) out.push_back(t);
    return out;
}

// Activity is not checked here, so a component on an inactive ancestor is found too.
template <class T>
T* GameObject::get_component_in_parent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (T* t = o->get_component<T>()) return t;
    return nullptr;
}

template <class T>
void GameObject::collect_in_children(std::vector<T*>& out, bool include_inactive, bool first_only) const {
    // Cuts off the whole branch, since nothing below an inactive object is active.
    if (!include_inactive && !active_in_hierarchy()) return;
    for (T* t : get_components<T>()) {
        out.push_back(t);
        if (first_only) return;
    }
    for (const auto& ch : children_) {
        if (first_only && !out.empty()) return;
        ch->collect_in_children(out, include_inactive, first_only);
    }
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
    std::vector<T*> out;
    collect_in_children(out, include_inactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
    std::vector<T*> out;
    collect_in_children(out, include_inactive, false);
    return out;
}

}  // namespace pc
