/*
 * Builds and searches a scene's object trees: the scene owns its roots, each parent owns its
 * children, and callers get borrowed references and pointers. `find` takes its search order from
 * `all_objects`.
 */
#include "platform/scene.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"

#include <cassert>

namespace pc {

Scene::Scene(Engine& engine, std::string name, int build_index)
    : engine_(&engine), name_(std::move(name)), build_index_(build_index) {}

Scene::~Scene() = default;

GameObject& Scene::create(std::string name, GameObject* parent) {
    // The parent's own scene makes the object, so a child lands in the same scene as its parent.
    if (parent && &parent->scene() != this) return parent->scene().create(std::move(name), parent);
    auto obj = std::make_unique<GameObject>(*engine_, *this, std::move(name));
    GameObject& ref = *obj;
    if (parent) {
        ref.parent_ = parent;
        // World values follow this link; without it the child would be placed as a root.
        ref.transform_.parent_ = &parent->transform_;
        parent->children_.push_back(std::move(obj));
    } else {
        roots_.push_back(std::move(obj));
    }
    return ref;
}

GameObject* Scene::find(std::string_view name) const {
    GameObject* first = nullptr;
    for (GameObject* o : all_objects()) {
        if (o->name() != name || o->is_destroyed()) continue;
        if (o->active_in_hierarchy()) return o;
        if (!first) first = o;
    }
    return first;
}

std::vector<GameObject*> Scene::all_objects() const {
    std::vector<GameObject*> out;
    std::vector<GameObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        // Pushed last to first because the stack reverses them: children A, B come out as A, A's
        // subtree, B.
        for (std::size_t i = o->child_count(); i-- > 0;) stack.push_back(o->child(i));
    }
    return out;
}

}  // namespace pc
