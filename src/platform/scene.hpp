#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Engine;
class GameObject;

// One loaded scene: the roots of its object trees. Objects built into a scene that is not
// live yet get their lifecycle callbacks when it goes live.
class Scene {
public:
    Scene(Engine& engine, std::string name, int build_index);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int build_index() const { return build_index_; }
    [[nodiscard]] bool is_live() const { return live_; }
    [[nodiscard]] Engine& engine() const { return *engine_; }

    // A new object, as a root or under `parent` (which must belong to this scene).
    GameObject& create(std::string name, GameObject* parent = nullptr);
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // The first object of that name that is active in the hierarchy, else the first of that name.
    [[nodiscard]] GameObject* find(std::string_view name) const;
    // Every object of the scene, depth first in sibling order.
    [[nodiscard]] std::vector<GameObject*> all_objects() const;

private:
    friend class Engine;
    friend class GameObject;

    Engine* engine_;
    std::string name_;
    int build_index_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace pc
