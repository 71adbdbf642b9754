#pragma once

#include "platform/clock.hpp"
#include "platform/input.hpp"
#include "platform/invoke_scheduler.hpp"
#include "platform/main_thread_queue.hpp"
#include "platform/ref.hpp"
#include "platform/routine_scheduler.hpp"
#include "platform/scene.hpp"
#include "platform/scene_manager.hpp"

#include <cassert>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace pc {

class Component;
class GameObject;
class Prefs;
class System;

// The frame loop and the home of every engine service a component reaches through its
// object. Game code runs on the thread that calls frame().
//
// The frame, in order (the step numbers are what other headers refer to):
//   1. The clocks advance (see Clocks), input starts its frame and every System's
//      begin_frame runs (device back-ends feed input here).
//   2. Work posted from other threads to main_thread() runs.
//   3. A requested scene load is applied: a direct load builds and switches at once; an
//      asynchronous one builds one slice per frame and switches on a later frame once allowed
//      and once every System is ready to show it (System::ready_to_show).
//   4. Fixed steps: as many 0.02 s steps as the scaled time owes, each running every
//      fixed_update and then every System's fixed_step (physics, trigger reports).
//   5. start() of components that became live since the last frame, then every update().
//   6. Delayed invokes that are due fire, then routines waiting on a frame or on seconds resume.
//   7. Every late_update() (cameras follow what update moved).
//   8. Every System's render (the renderer draws, audio mixes).
//   9. Routines waiting for the end of the frame resume.
//  10. Objects and components destroyed during the frame go.
// While the application is suspended a frame only advances real time and runs the Systems'
// begin_frame and render and step 10: scaled time, physics and game code stand still.
//
// Lifecycle of a component: awake() once, the first time its object is active in the
// hierarchy; on_enable()/on_disable() on each change of that (deactivation also stops the
// component's routines); start() once, in step 5 of the first frame it is live, before its
// first update(); on_destroy() when destroyed in step 10 or with its scene. A pass skips a
// component that is not live, and update passes skip one that has not started.
//
// Clocks: time()/delta_time() are scaled by time_scale (0 pauses them) and capped at 1/3 s a
// frame; inside a fixed step delta_time() is the fixed delta. unscaled_* values ignore the
// scale; real_time() never stops, even while suspended.
//
// Routines run on the main thread only. start() runs one at once up to its first wait; it
// then resumes in step 6 (next frame, scaled or real seconds, a condition) or step 9 (end of
// frame), and ends with its owner's deactivation or destruction. Invokes are on the scaled
// clock and fire in step 6.
class Engine {
public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // One frame of `real_dt` seconds, in the order above.
    void frame(double real_dt);
    // Destroys every scene, kept objects included, while the services the components use still
    // exist. No frame may run after it. The destructor calls it too.
    void shutdown();

    [[nodiscard]] Clock& time() { return clock_; }
    [[nodiscard]] const Clock& time() const { return clock_; }
    [[nodiscard]] Input& input() { return input_; }
    [[nodiscard]] SceneManager& scenes() { return scenes_; }
    [[nodiscard]] MainThreadQueue& main_thread() { return main_thread_; }
    [[nodiscard]] InvokeScheduler& invokes() { return invokes_; }
    [[nodiscard]] RoutineScheduler& routines() { return routines_; }

    // The preference store; set before the first frame.
    [[nodiscard]] Prefs& prefs() const {
        assert(prefs_ && "no preference store was given to the engine");
        return *prefs_;
    }
    void set_prefs(Prefs& prefs) { prefs_ = &prefs; }
    // False where a scene is only built to be looked at (--list-objects).
    [[nodiscard]] bool has_prefs() const { return prefs_ != nullptr; }

    // Optional services by type (audio, physics, web, files, application...); null if absent.
    template <class S>
    [[nodiscard]] S* service() const {
        const std::size_t slot = service_slot<std::remove_cv_t<S>>();
        return slot < services_.size() ? static_cast<S*>(services_[slot]) : nullptr;
    }
    template <class S>
    void set_service(S* s) {
        const std::size_t slot = service_slot<std::remove_cv_t<S>>();
        if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
        services_[slot] = s;
    }
    // Systems run in the order added; an input source goes first, so that what it feeds is
    // read in the same frame by everything after it.
    void add_system(System& s);
    void add_input_system(System& s);
    void remove_system(System& s);

    [[nodiscard]] Scene& active_scene() { return *active_; }
    // The scene of objects kept alive across loads.
    [[nodiscard]] Scene& persistent_scene() { return *persistent_; }
    // A new object in the active scene, or under `parent` in the parent's scene.
    GameObject& create(std::string name, GameObject* parent = nullptr);
    // Deferred to the end of the frame.
    void destroy(GameObject& object);
    void destroy(Component& component);
    // Moves a root object (its whole tree) out of the scene so that loads do not destroy it.
    void keep_alive(GameObject& object);

    // First object of that name active in the hierarchy, else the first of that name.
    [[nodiscard]] GameObject* find(std::string_view name) const;
    [[nodiscard]] GameObject* find_with_tag(std::string_view tag) const;
    template <class T>
    [[nodiscard]] T* find_object_of_type() const;
    template <class T>
    [[nodiscard]] std::vector<T*> find_objects_of_type() const;

    [[nodiscard]] std::size_t live_component_count() const;

    // Suspends the game as a phone suspends an app under a full-screen ad: from the next frame
    // components get no callbacks, delayed calls, routines, scene loads and main-thread work
    // wait, the scaled clock stands still and the global audio pause is on; the real clock runs
    // on and systems still begin and render frames. Only `overlay` (may be null) is drawn and
    // takes input meanwhile. Calls nest; the last resume() lets the game run again.
    void suspend(GameObject* overlay = nullptr);
    void resume();
    [[nodiscard]] bool suspended() const { return suspend_depth_ > 0; }
    // The subtree shown while suspended; null when there is none or the game runs.
    [[nodiscard]] GameObject* suspension_overlay() const;

private:
    friend class Component;
    friend class GameObject;
    friend class Scene;

    void register_component(Component& c);
    void unregister_component(Component& c);
    void suspended_frame(double real_dt);
    void apply_scene_loads();
    void switch_to(std::unique_ptr<Scene> next);
    void go_live(Scene& scene);
    void teardown(GameObject& object);
    void teardown(Component& component);
    void free_object(GameObject& object);
    void run_destroys();
    void destroy_scene(std::unique_ptr<Scene>& scene);
    template <class F>
    void run_pass(unsigned pass, F&& call);
    void leave_pass(Component& c, unsigned pass);
    // Brings the component's entries in the passes in line with its live and started flags.
    void refresh_ready(Component& c);
    void set_ready(unsigned pass, std::size_t slot, bool ready);
    // Whether the pass calls the component now: live, and past its start for the others.
    static bool due_in(const Component& c, unsigned pass);
    [[nodiscard]] std::vector<Scene*> live_scenes() const;
    // The registered components on active objects whose type `matches` (tried once per
    // dynamic type), in hierarchy order: scene, then depth first, then component order.
    [[nodiscard]] std::vector<Component*> components_where(bool (*matches)(const Component&)) const;

    Clock clock_;
    Input input_;
    SceneManager scenes_;
    MainThreadQueue main_thread_;
    InvokeScheduler invokes_;
    RoutineScheduler routines_;
    Prefs* prefs_ = nullptr;
    // By a number each service type is given at its first use: components look services up
    // every frame, and a map keyed by type hashes and compares the type's name.
    static std::size_t next_service_slot();
    template <class S>
    static std::size_t service_slot() {
        static const std::size_t slot = next_service_slot();
        return slot;
    }
    std::vector<void*> services_;
    std::vector<System*> systems_;

    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    // Per pass (start, fixed, update, late): the components still taking part, in creation order,
    // and a bit for each, set while the pass is to call it. A walk steps through the set bits, so the many
    // inactive components (a city's far objects) cost it nothing.
    std::vector<Component*> passes_[4];
    std::vector<std::uint64_t> ready_[4];
    bool passes_dirty_ = false;
    // Every registered component under its dynamic type, so that a query for one type looks at
    // those alone rather than at every object of the live scenes; a removal leaves a hole,
    // and a list half holes is closed up.
    struct TypeList {
        std::vector<Component*> items;
        std::size_t holes = 0;
    };
    std::unordered_map<std::type_index, TypeList> by_type_;
    std::vector<Ref<GameObject>> destroy_objects_;
    std::vector<Ref<Component>> destroy_components_;
    double fixed_accumulator_ = 0;
    int suspend_depth_ = 0;
    Ref<GameObject> overlay_;
    bool audio_was_paused_ = false;
};

}  // namespace pc

#include "platform/game_object.hpp"

namespace pc {

template <class T>
T* Engine::find_object_of_type() const {
    std::vector<Component*> found =
        components_where([](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    return found.empty() ? nullptr : static_cast<T*>(found.front());
}

template <class T>
std::vector<T*> Engine::find_objects_of_type() const {
    std::vector<Component*> found =
        components_where([](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(static_cast<T*>(c));
    return out;
}

}  // namespace pc
