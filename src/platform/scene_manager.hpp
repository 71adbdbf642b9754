#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Scene;

// One step of building a scene; an asynchronous load runs one per frame.
using SceneSlice = std::function<void(Scene&)>;

// The handle of an asynchronous load.
class AsyncLoad {
public:
    // 0..0.9 while building, 0.9 while activation is held back, 1 once switched.
    [[nodiscard]] float progress() const { return progress_; }
    [[nodiscard]] bool is_done() const { return done_; }
    bool allow_scene_activation = true;

private:
    friend class Engine;
    float progress_ = 0;
    bool done_ = false;
};

// The registered scenes, by name and build position, and the loads asked for.
class SceneManager {
public:
    void add(std::string name, std::vector<SceneSlice> slices);
    void add(std::string name, SceneSlice build) {
        add(std::move(name), std::vector<SceneSlice>{std::move(build)});
    }

    [[nodiscard]] int count() const { return static_cast<int>(defs_.size()); }
    // -1 when no scene has that name.
    [[nodiscard]] int index_of(std::string_view name) const;
    [[nodiscard]] const std::string& name_at(int index) const { return defs_.at(index).name; }

    // Direct load: the switch happens at the start of the next frame.
    void load(std::string_view name);
    void load(int index);
    // Builds the scene one slice a frame and switches once built and allowed.
    std::shared_ptr<AsyncLoad> load_async(std::string_view name);
    // Runs every slice of a registered scene into `into` (which is not made live).
    void build(int index, Scene& into) const;

    // A load has been asked for and has not switched yet.
    [[nodiscard]] bool loading() const { return direct_ || async_; }
    // The scene an asynchronous load has wholly built and will switch to, not live yet: what
    // it needs can be made ready while the loading screen still shows. Null otherwise.
    [[nodiscard]] const Scene* built_scene() const;

private:
    friend class Engine;

    struct Def {
        std::string name;
        std::vector<SceneSlice> slices;
    };
    struct Pending {
        int index = -1;
        std::shared_ptr<AsyncLoad> async;  // null for a direct load
        std::unique_ptr<Scene> scene;      // being built
        std::size_t built = 0;
        std::uint64_t built_frame = 0;
    };

    std::vector<Def> defs_;
    std::unique_ptr<Pending> direct_;
    std::unique_ptr<Pending> async_;
};

}  // namespace pc
