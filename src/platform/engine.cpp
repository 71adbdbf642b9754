/*
 * Runs the game frame by frame and owns the scenes, components, services and deferred destruction
 * behind it. A registered component is filed twice: under its dynamic type for queries, and in one
 * list per pass with a ready bit that says whether that pass calls it now. Any change to a
 * component's live or started flag must therefore be followed by refresh_ready, or the passes act
 * on old bits. Destroys are only queued during a frame; run_destroys tears objects down, frees
 * them and closes the gaps in the pass lists once no pass is walking them. Scene changes go
 * through switch_to, which tears the old scene down before the new one goes live.
 */
#include "platform/engine.hpp"

#include "platform/audio_pause.hpp"
#include "platform/component.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/system.hpp"

#include <algorithm>
#include <atomic>
#include <bit>

namespace pc {

// The counter starts at 0 and is atomic, so two service types first used on different threads
// still get different slots.
std::size_t Engine::next_service_slot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

// Both scenes are marked live from the start, so objects created before the first load belong to a
// live scene.
Engine::Engine()
    : persistent_(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1)),
      active_(std::make_unique<Scene>(*this, "", -1)) {
    persistent_->live_ = true;
    active_->live_ = true;
}

Engine::~Engine() { shutdown(); }

// The persistent scene goes last, so kept objects still exist while the other scenes' on_destroy
// callbacks run. Routines are stopped after that, which also ends those started by the callbacks.
// A second call finds the scene pointers null and destroys nothing more.
void Engine::shutdown() {
    scenes_.direct_.reset();
    if (scenes_.async_) destroy_scene(scenes_.async_->scene);
    destroy_scene(active_);
    destroy_scene(persistent_);
    routines_.stop_all();
}

void Engine::add_system(System& s) {
    if (std::find(systems_.begin(), systems_.end(), &s) == systems_.end()) systems_.push_back(&s);
}

// Inserts at the front, so of two input systems the one added later runs first. A system already
// in the list keeps its place.
void Engine::add_input_system(System& s) {
    if (std::find(systems_.begin(), systems_.end(), &s) == systems_.end())
        systems_.insert(systems_.begin(), &s);
}

void Engine::remove_system(System& s) { std::erase(systems_, &s); }

GameObject& Engine::create(std::string name, GameObject* parent) {
    Scene& scene = parent ? parent->scene() : *active_;
    GameObject& obj = scene.create(std::move(name), parent);
    obj.refresh_live();
    return obj;
}

// The flag makes a second request do nothing. The queue holds a Ref, not a pointer, because the
// object may be freed with its parent before its own turn comes.
void Engine::destroy(GameObject& object) {
    if (object.destroy_requested_) return;
    object.destroy_requested_ = true;
    destroy_objects_.emplace_back(object);
}

void Engine::destroy(Component& component) {
    if (component.destroy_requested_) return;
    component.destroy_requested_ = true;
    destroy_components_.emplace_back(component);
}

// Moves ownership between the two scenes' root lists; the object's address does not change, so
// pointers to it stay valid.
void Engine::keep_alive(GameObject& object) {
    if (object.parent()) {
        log_warning("keep_alive only works for root objects; '{}' has a parent", object.name());
        return;
    }
    if (&object.scene() == persistent_.get()) return;
    Scene& from = object.scene();
    auto it =
        std::find_if(from.roots_.begin(), from.roots_.end(), [&](auto& r) { return r.get() == &object; });
    if (it == from.roots_.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.roots_.erase(it);
    // Each object stores its own scene pointer, so the whole subtree is walked and updated, not
    // just the root.
    std::vector<GameObject*> stack{owned.get()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = persistent_.get();
        for (auto& ch : o->children_) stack.push_back(ch.get());
    }
    persistent_->roots_.push_back(std::move(owned));
    object.refresh_live();
}

// The active scene is asked before the persistent one. If it yields only an inactive match and the
// persistent scene yields an active one, the persistent one is returned.
GameObject* Engine::find(std::string_view name) const {
    GameObject* first = nullptr;
    for (Scene* s : live_scenes()) {
        GameObject* g = s->find(name);
        if (g && g->active_in_hierarchy()) return g;
        if (g && !first) first = g;
    }
    return first;
}

GameObject* Engine::find_with_tag(std::string_view tag) const {
    for (Scene* s : live_scenes())
        for (GameObject* o : s->all_objects())
            if (o->compare_tag(tag) && o->active_in_hierarchy() && !o->is_destroyed()) return o;
    return nullptr;
}

std::vector<Scene*> Engine::live_scenes() const {
    std::vector<Scene*> out;
    for (Scene* s : {active_.get(), persistent_.get()})
        if (s) out.push_back(s);
    return out;
}

std::size_t Engine::live_component_count() const {
    std::size_t n = 0;
    for (Scene* s : live_scenes())
        for (GameObject* o : s->all_objects())
            for (auto& c : o->components()) n += c->live_;
    return n;
}

// Needs a fully constructed component: inside a base constructor typeid would give the base type
// and file it in the wrong list.
void Engine::register_component(Component& c) {
    c.registered_ = true;
    TypeList& list = by_type_[std::type_index(typeid(c))];
    c.type_slot_ = list.items.size();
    list.items.push_back(&c);
    for (unsigned p = 0; p < Component::kPassCount; ++p) {
        c.pass_slot_[p] = passes_[p].size();
        c.in_pass_[p] = true;
        passes_[p].push_back(&c);
        // One word covers 64 slots: the 65th component makes 1 * 64 < 65 true and adds a second
        // word.
        if (ready_[p].size() * 64 < passes_[p].size()) ready_[p].push_back(0);
    }
    refresh_ready(c);
}

void Engine::refresh_ready(Component& c) {
    for (unsigned p = 0; p < Component::kPassCount; ++p)
        if (c.in_pass_[p]) set_ready(p, c.pass_slot_[p], due_in(c, p));
}

// The start pass asks only for a live component; the others also want started_, which keeps
// fixed_update from running before start().
bool Engine::due_in(const Component& c, unsigned pass) {
    return c.live_ && (pass == Component::kStartPass || c.started_);
}

// Slot 70, for example, is bit 6 of word 1.
void Engine::set_ready(unsigned pass, std::size_t slot, bool ready) {
    const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
    std::uint64_t& word = ready_[pass][slot / 64];
    word = ready ? word | bit : word & ~bit;
}

// Empties the slot instead of erasing it, because a walk may be under way and the other
// components' stored slots must stay right. run_destroys closes the gap later.
void Engine::leave_pass(Component& c, unsigned pass) {
    if (!c.in_pass_[pass]) return;
    c.in_pass_[pass] = false;
    passes_[pass][c.pass_slot_[pass]] = nullptr;
    set_ready(pass, c.pass_slot_[pass], false);
    passes_dirty_ = true;
}

// Runs from teardown before the component is freed, while typeid still gives the type it was filed
// under.
void Engine::unregister_component(Component& c) {
    if (!c.registered_) return;
    c.registered_ = false;
    for (unsigned p = 0; p < Component::kPassCount; ++p) leave_pass(c, p);
    auto it = by_type_.find(std::type_index(typeid(c)));
    if (it == by_type_.end()) return;
    TypeList& list = it->second;
    list.items[c.type_slot_] = nullptr;
    // Closes the list up only when more than half is holes: of 4 items, the second removal leaves
    // it (4 <= 4) and the third compacts it (6 > 4). Every survivor then needs its new slot.
    if (++list.holes * 2 <= list.items.size()) return;
    std::erase(list.items, nullptr);
    list.holes = 0;
    for (std::size_t i = 0; i < list.items.size(); ++i) list.items[i]->type_slot_ = i;
    if (list.items.empty()) by_type_.erase(it);
}

std::vector<Component*> Engine::components_where(bool (*matches)(const Component&)) const {
    std::vector<Component*> found;
    for (const auto& [type, list] : by_type_) {
        // All entries of a list share one dynamic type, so testing the first that is not a hole
        // decides for the whole list.
        auto first = std::find_if(list.items.begin(), list.items.end(), [](Component* c) { return c; });
        if (first == list.items.end() || !matches(**first)) continue;
        for (Component* c : list.items)
            if (c && c->game_object().active_in_hierarchy() && c->game_object().scene().is_live())
                found.push_back(c);
    }
    // by_type_ is unordered, so two or more results must be sorted into hierarchy order below.
    if (found.size() < 2) return found;
    // Where each stands in its scene's tree, as the indices down to it: scene, root, a child
    // index + 1 per level, then 0 and the component's index on its object.
    const std::vector<Scene*> scenes = live_scenes();
    std::vector<std::pair<std::vector<std::size_t>, Component*>> keyed;
    keyed.reserve(found.size());
    const auto index_in = [](const auto& owners, const auto* item) {
        auto it = std::find_if(owners.begin(), owners.end(), [&](const auto& p) { return &*p == item; });
        return static_cast<std::size_t>(it - owners.begin());
    };
    for (Component* c : found) {
        // Built from the component upwards, then reversed. Component 1 on the second child of root
        // 3 in the active scene gives {1, 0, 2, 3, 0}, reversed to {0, 3, 2, 0, 1}. Child indices
        // start at 1 so that the 0 closing an object's own path sorts its components before those
        // of its children.
        std::vector<std::size_t> path{index_in(c->game_object().components_, c), 0};
        const GameObject* o = &c->game_object();
        for (; o->parent_; o = o->parent_) path.push_back(index_in(o->parent_->children_, o) + 1);
        path.push_back(index_in(o->scene_->roots_, o));
        path.push_back(
            static_cast<std::size_t>(std::find(scenes.begin(), scenes.end(), o->scene_) - scenes.begin()));
        std::reverse(path.begin(), path.end());
        keyed.emplace_back(std::move(path), c);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) found[i] = keyed[i].second;
    return found;
}

// Calls `call` on each component whose bit is set, in slot order. Destroys are deferred, so the
// component still exists after its callback. The lists may grow during a call, which is why
// elements are read by index each time.
template <class F>
void Engine::run_pass(unsigned pass, F&& call) {
    // Components added during the walk wait for the next pass.
    auto& list = passes_[pass];
    const auto& ready = ready_[pass];
    const unsigned bit = 1u << pass;
    const std::size_t n = list.size();
    for (std::size_t w = 0; w * 64 < n; ++w) {
        for (std::uint64_t bits = ready[w]; bits;) {
            const std::size_t i = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            // The last word may also hold slots added during the walk: with n = 70, word 1 covers
            // slots 64 to 127 and the walk stops at 70.
            if (i >= n) break;
            Component* c = list[i];
            call(*c);
            // Leaving the start pass after one call is what makes start() run once. In other
            // passes a component drops out for good when default_passes_ has this pass's bit after
            // the call.
            if (pass == Component::kStartPass || (c->default_passes_ & bit)) leave_pass(*c, pass);
            // The rest of the word as it stands after the call, as a walk one by one would see it.
            bits = ready[w] & (~std::uint64_t{0} << (i % 64) << 1);
        }
    }
}

// Only the outermost call saves and sets the audio pause; a nested one would otherwise record the
// engine's own pause as the game's. Every call replaces the overlay.
void Engine::suspend(GameObject* overlay) {
    if (suspend_depth_++ == 0) {
        if (auto* audio = service<AudioPause>()) {
            audio_was_paused_ = audio->paused();
            audio->set_paused(true);
        }
    }
    overlay_ = overlay;
}

void Engine::resume() {
    if (suspend_depth_ == 0) {
        log_warning("Engine resumed while not suspended; ignored");
        return;
    }
    if (--suspend_depth_ > 0) return;
    overlay_.reset();
    // Puts back the saved state, so audio the game had paused itself stays paused.
    if (auto* audio = service<AudioPause>()) audio->set_paused(audio_was_paused_);
}

GameObject* Engine::suspension_overlay() const { return suspended() ? overlay_.get() : nullptr; }

void Engine::suspended_frame(double real_dt) {
    clock_.advance_real_only(real_dt);
    for (System* s : systems_) s->begin_frame(*this);
    for (System* s : systems_) s->render(*this);
    run_destroys();
}

void Engine::frame(double real_dt) {
    if (suspended()) {
        suspended_frame(real_dt);
        return;
    }
    double scaled = clock_.advance(real_dt);
    routines_.set_clock(clock_.time(), clock_.real_time(), clock_.frame_count());

    input_.begin_frame();
    for (System* s : systems_) s->begin_frame(*this);
    main_thread_.drain();

    apply_scene_loads();

    fixed_accumulator_ += scaled;
    // The small tolerance lets a sum that rounding left just under a step still run it. With a
    // 0.02 s step, 0.05 s owed runs two steps and carries 0.01 s into the next frame.
    while (fixed_accumulator_ >= Clock::kFixedDelta - 1e-9) {
        fixed_accumulator_ -= Clock::kFixedDelta;
        clock_.set_in_fixed_step(true);
        run_pass(Component::kFixedPass, [](Component& c) { c.fixed_update(); });
        for (System* s : systems_) s->fixed_step(*this, static_cast<float>(Clock::kFixedDelta));
        clock_.set_in_fixed_step(false);
    }

    run_pass(Component::kStartPass, [this](Component& c) {
        // Marked started before start() runs, so the update and late passes of this same frame
        // already include it.
        c.started_ = true;
        refresh_ready(c);
        c.start();
    });
    run_pass(Component::kUpdatePass, [](Component& c) { c.update(); });

    invokes_.fire_due(clock_.time());
    routines_.resume_frame_waits();

    run_pass(Component::kLatePass, [](Component& c) { c.late_update(); });

    for (System* s : systems_) s->render(*this);

    routines_.resume_end_of_frame();

    run_destroys();
    routines_.compact();
}

// Applies at most one load step per frame, before any component pass, so no walk is running when a
// scene is replaced.
void Engine::apply_scene_loads() {
    if (auto direct = std::move(scenes_.direct_)) {
        // A direct load wins over an asynchronous one still under way.
        if (scenes_.async_) {
            destroy_scene(scenes_.async_->scene);
            scenes_.async_.reset();
        }
        auto& def = scenes_.defs_[static_cast<std::size_t>(direct->index)];
        // The new scene is built in full while the old one is still active and live.
        auto next = std::make_unique<Scene>(*this, def.name, direct->index);
        for (auto& slice : def.slices) slice(*next);
        switch_to(std::move(next));
        return;
    }
    auto* pending = scenes_.async_.get();
    if (!pending) return;
    auto& def = scenes_.defs_[static_cast<std::size_t>(pending->index)];
    if (!pending->scene) pending->scene = std::make_unique<Scene>(*this, def.name, pending->index);
    std::size_t total = std::max<std::size_t>(def.slices.size(), 1);
    // One slice per frame, then return, so the switch comes on a later frame at the earliest.
    // Three slices report 0.3, 0.6 and 0.9; the rest is reported only after the switch.
    if (pending->built < def.slices.size()) {
        def.slices[pending->built++](*pending->scene);
        pending->built_frame = clock_.frame_count();
        pending->async->progress_ =
            static_cast<float>(0.9 * static_cast<double>(pending->built) / static_cast<double>(total));
        return;
    }
    pending->async->progress_ = 0.9f;
    if (!pending->async->allow_scene_activation || pending->built_frame == clock_.frame_count()) return;
    for (const System* s : systems_)
        if (!s->ready_to_show(*pending->scene)) return;
    // The handle and the scene are taken out before the reset, which frees what `pending` points
    // to. Resetting before the switch also keeps a load requested by the scenes' callbacks from
    // being wiped.
    auto async = pending->async;
    auto next = std::move(pending->scene);
    scenes_.async_.reset();
    switch_to(std::move(next));
    async->progress_ = 1.0f;
    async->done_ = true;
}

// active_ already names the new scene while the old one is torn down, so an object created without
// a parent in an on_destroy lands in the new scene and survives.
void Engine::switch_to(std::unique_ptr<Scene> next) {
    std::unique_ptr<Scene> old = std::exchange(active_, std::move(next));
    destroy_scene(old);
    go_live(*active_);
}

void Engine::go_live(Scene& scene) {
    scene.live_ = true;
    // Walks a copy, since callbacks of objects waking up may add roots or move one out with
    // keep_alive.
    std::vector<GameObject*> roots;
    for (auto& r : scene.roots_) roots.push_back(r.get());
    for (GameObject* r : roots) r->refresh_live();
}

// Tears roots down from the last to the first, until callbacks have stopped adding new ones.
void Engine::destroy_scene(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    while (!scene->roots_.empty()) {
        teardown(*scene->roots_.back());
        // Teardown callbacks may add roots; free the one torn down, wherever it now is.
        auto it = std::find_if(scene->roots_.rbegin(), scene->roots_.rend(),
                               [](auto& r) { return r->destroy_requested_; });
        if (it != scene->roots_.rend()) scene->roots_.erase(std::next(it).base());
    }
    scene.reset();
}

// The torn_down_ flag lets this be reached twice, through the component and through its object,
// with the callbacks run once. A component that never awoke gets no on_destroy.
void Engine::teardown(Component& c) {
    if (c.torn_down_) return;
    c.torn_down_ = true;
    if (c.live_) {
        c.live_ = false;
        refresh_ready(c);
        c.on_disable();
    }
    if (c.awoken_) c.on_destroy();
    c.destroy_requested_ = true;
    // After the callbacks, so that routines and invokes they started for this component are
    // cancelled too.
    routines_.stop_owned_by(c);
    invokes_.cancel_all(c);
    unregister_component(c);
}

// Runs callbacks for the object's components, then its children, and frees nothing. The loops go
// by index and read the size again each time because a callback may add a component or child.
void Engine::teardown(GameObject& object) {
    object.destroy_requested_ = true;
    for (std::size_t i = 0; i < object.components_.size(); ++i) teardown(*object.components_[i]);
    routines_.stop_owned_by(object);
    for (std::size_t i = 0; i < object.children_.size(); ++i) teardown(*object.children_[i]);
}

// The owning pointer sits in the parent's child list or, for a root, in the scene; erasing it
// frees the object and its subtree.
void Engine::free_object(GameObject& object) {
    auto& list = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &object; });
    if (it != list.end()) list.erase(it);
}

void Engine::run_destroys() {
    // Callbacks may ask for more destroys; keep going until none are left.
    while (!destroy_objects_.empty() || !destroy_components_.empty()) {
        // The batch is moved out first because teardown callbacks may append to the queue; the
        // outer loop picks those up.
        auto components = std::move(destroy_components_);
        destroy_components_.clear();
        for (auto& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            teardown(*c);
            auto& list = c->object_->components_;
            std::erase_if(list, [&](auto& p) { return p.get() == c; });
        }
        auto objects = std::move(destroy_objects_);
        destroy_objects_.clear();
        for (auto& ref : objects) {
            GameObject* o = ref.get();
            // Null when the object already went with a parent destroyed earlier.
            if (!o) continue;
            teardown(*o);
            free_object(*o);
        }
    }
    // Closes the gaps once, after all destroys. Erasing keeps creation order but shifts slots, so
    // each stored slot and ready bit is rebuilt; rounding up gives 65 entries two words.
    if (passes_dirty_) {
        for (unsigned p = 0; p < Component::kPassCount; ++p) {
            auto& list = passes_[p];
            std::erase(list, nullptr);
            ready_[p].assign((list.size() + 63) / 64, 0);
            for (std::size_t i = 0; i < list.size(); ++i) {
                list[i]->pass_slot_[p] = i;
                set_ready(p, i, due_in(*list[i], p));
            }
        }
        passes_dirty_ = false;
    }
}

}  // namespace pc
