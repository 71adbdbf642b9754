#pragma once

#include "platform/ref.hpp"
#include "platform/routine.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc {

class Collider;
class Engine;
class GameObject;
class Transform;

// Base of every game and engine component. The engine drives it through the lifecycle;
// subclasses override the private hooks they need.
class Component : public Lifeline {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    [[nodiscard]] GameObject& game_object() const { return *object_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] Engine& engine() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled, and its object active in the hierarchy of a running scene.
    [[nodiscard]] bool is_active_and_enabled() const { return live_; }
    [[nodiscard]] bool is_destroyed() const { return destroy_requested_; }

    // Delayed calls by registered name, on the scaled clock.
    void invoke(std::string_view method, double delay);
    void invoke_repeating(std::string_view method, double delay, double rate);
    void cancel_invoke(std::string_view method);
    void cancel_invokes();
    [[nodiscard]] bool is_invoking(std::string_view method) const;

    // Stepwise routines owned by this component; they end when its object is deactivated.
    RoutineId start_routine(Routine routine);
    RoutineId start_routine(std::string_view name);
    void stop_routine(RoutineId id);
    void stop_all_routines();

    // Calls a method registered with bind_method; false if there is none of that name.
    bool call_method(std::string_view name);
    [[nodiscard]] bool has_method(std::string_view name) const;

    template <class T>
    [[nodiscard]] T* get_component() const;

protected:
    // Registers a method callable by name (delayed calls, UI bindings, scripts).
    void bind_method(std::string_view name, std::function<void()> fn);
    void bind_routine(std::string_view name, std::function<Routine()> fn);

private:
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void start() {}
    // The defaults note that they were not overridden, so the engine stops calling them.
    virtual void update() { default_passes_ |= 1u << kUpdatePass; }
    virtual void late_update() { default_passes_ |= 1u << kLatePass; }
    virtual void fixed_update() { default_passes_ |= 1u << kFixedPass; }
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_destroy() {}

    friend class Engine;
    friend class GameObject;

    // The engine's per-frame passes; a component sits in each until it leaves it.
    enum Pass : unsigned { kStartPass, kFixedPass, kUpdatePass, kLatePass, kPassCount };

    struct Named {
        std::string name;
        std::function<void()> method;
        std::function<Routine()> routine;
    };
    const Named* find_named(std::string_view name) const;

    GameObject* object_ = nullptr;
    std::vector<Named> named_;
    bool enabled_ = true;
    bool live_ = false;  // on_enable delivered and not yet matched by on_disable
    bool awoken_ = false;
    bool started_ = false;
    bool registered_ = false;
    bool torn_down_ = false;
    unsigned default_passes_ = 0;
    std::size_t pass_slot_[kPassCount] = {};
    std::size_t type_slot_ = 0;
    bool in_pass_[kPassCount] = {};
    bool destroy_requested_ = false;
};

}  // namespace pc

#include "platform/game_object.hpp"

template <class T>
T* pc::Component::get_component() const {
    return object_->get_component<T>();
}
