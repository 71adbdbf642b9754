/*
 * Passes a component's requests on to the engine's delayed-call and routine schedulers, and keeps
 * the table of names through which its methods and routines can be called by string. bind_method
 * and bind_routine fill that table; call_method, has_method and the named start_routine search it
 * with find_named, so a name has to be bound before it is used.
 */
#include "platform/component.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace pc {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

Engine& Component::engine() const { return object_->engine(); }

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    object_->refresh_live();
}

void Component::invoke(std::string_view method, double delay) {
    // The due time is absolute on the scaled clock: asked for at time 10 with a delay of 2, the
    // call is due at 12, however long that takes in slow motion.
    engine().invokes().add(*this, method, engine().time().time() + delay, -1);
}

void Component::invoke_repeating(std::string_view method, double delay, double rate) {
    engine().invokes().add(*this, method, engine().time().time() + delay, rate);
}

void Component::cancel_invoke(std::string_view method) { engine().invokes().cancel(*this, method); }

void Component::cancel_invokes() { engine().invokes().cancel_all(*this); }

bool Component::is_invoking(std::string_view method) const {
    return engine().invokes().is_pending(*this, method);
}

RoutineId Component::start_routine(Routine routine) {
    if (!object_->scene().is_live() || !object_->active_in_hierarchy() || destroy_requested_) {
        log_warning("routine not started: object '{}' is inactive", object_->name());
        return 0;
    }
    return engine().routines().start(*this, std::move(routine));
}

RoutineId Component::start_routine(std::string_view name) {
    const Named* n = find_named(name);
    if (!n || !n->routine) {
        log_error("no routine named {} on object '{}'", name, object_->name());
        return 0;
    }
    return start_routine(n->routine());
}

void Component::stop_routine(RoutineId id) { engine().routines().stop(id); }

void Component::stop_all_routines() { engine().routines().stop_owned_by(*this); }

bool Component::call_method(std::string_view name) {
    const Named* n = find_named(name);
    if (!n) return false;
    // Each bind function fills one of the two callables and leaves the other empty. The result
    // says only that the name was found: it is true even when start_routine refuses to run the
    // routine.
    if (n->method)
        n->method();
    else
        start_routine(n->routine());
    return true;
}

bool Component::has_method(std::string_view name) const { return find_named(name) != nullptr; }

void Component::bind_method(std::string_view name, std::function<void()> fn) {
    named_.push_back({std::string(name), std::move(fn), {}});
}

void Component::bind_routine(std::string_view name, std::function<Routine()> fn) {
    named_.push_back({std::string(name), {}, std::move(fn)});
}

const Component::Named* Component::find_named(std::string_view name) const {
    // The first match wins, so binding a name a second time leaves the earlier function in force.
    for (const auto& n : named_)
        if (n.name == name) return &n;
    return nullptr;
}

}  // namespace pc
