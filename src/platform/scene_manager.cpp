/*
 * Keeps the registered scene definitions and records which load is wanted. Loading by name or
 * index only fills a pending slot, one for direct and one for asynchronous loads; no scene is
 * switched here. A second request of the same kind replaces the first.
 */
#include "platform/scene_manager.hpp"

#include "platform/log.hpp"
#include "platform/scene.hpp"

namespace pc {

void SceneManager::add(std::string name, std::vector<SceneSlice> slices) {
    defs_.push_back({std::move(name), std::move(slices)});
}

int SceneManager::index_of(std::string_view name) const {
    // With duplicate names the first one registered wins; the later one can be reached by index
    // only.
    for (std::size_t i = 0; i < defs_.size(); ++i)
        if (defs_[i].name == name) return static_cast<int>(i);
    return -1;
}

void SceneManager::load(std::string_view name) {
    int index = index_of(name);
    if (index < 0) {
        log_error("Scene '{}' couldn't be loaded because it has not been added to the build settings", name);
        return;
    }
    load(index);
}

void SceneManager::load(int index) {
    if (index < 0 || index >= count()) {
        log_error("Scene with build index {} couldn't be loaded: there are {} scenes", index, count());
        return;
    }
    direct_ = std::make_unique<Pending>();
    direct_->index = index;
}

const Scene* SceneManager::built_scene() const {
    if (!async_ || !async_->scene) return nullptr;
    // `built` counts the slices already run, so a scene with three is handed out once it reaches
    // 3.
    return async_->built >= defs_[static_cast<std::size_t>(async_->index)].slices.size() ? async_->scene.get()
                                                                                         : nullptr;
}

void SceneManager::build(int index, Scene& into) const {
    // A bad index, negative ones included, makes at() throw, unlike load(), which logs and
    // returns.
    for (const auto& slice : defs_.at(static_cast<std::size_t>(index)).slices) slice(into);
}

std::shared_ptr<AsyncLoad> SceneManager::load_async(std::string_view name) {
    int index = index_of(name);
    if (index < 0) {
        log_error("Scene '{}' couldn't be loaded because it has not been added to the build settings", name);
        return nullptr;
    }
    auto handle = std::make_shared<AsyncLoad>();
    async_ = std::make_unique<Pending>();
    async_->index = index;
    // Shared with the caller, who gets null instead when the name is unknown.
    async_->async = handle;
    return handle;
}

}  // namespace pc
