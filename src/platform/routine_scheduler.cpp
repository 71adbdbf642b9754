/*
 * Runs coroutines from entries kept in id order. Starting one appends an entry and resumes it at
 * once; later the two per-frame passes resume those whose wait is over, judged against the clock
 * values last given to set_clock. Stopping marks an entry dead and frees its coroutine frame, but
 * the entry keeps its place until compact(), so indices and references hold during a pass.
 */
#include "platform/routine_scheduler.hpp"

#include "platform/component.hpp"
#include "platform/game_object.hpp"

#include <algorithm>

namespace pc {

RoutineScheduler::~RoutineScheduler() { stop_all(); }

RoutineId RoutineScheduler::start(Component& owner, Routine routine) {
    return start_entry(&owner, &owner.game_object(), routine.release());
}

RoutineId RoutineScheduler::start_child(RoutineId parent, Routine::Handle handle) {
    Entry* p = find(parent);
    Component* owner = p ? p->owner.get() : nullptr;
    if (!owner) {
        // The handle was released by its Routine, so nobody else would free the frame.
        if (handle) handle.destroy();
        return 0;
    }
    return start_entry(owner, p->owner_object, handle);
}

RoutineId RoutineScheduler::start_entry(Component* owner, const GameObject* object, Routine::Handle handle) {
    if (!handle) return 0;
    RoutineId id = next_id_++;
    handle.promise().scheduler = this;
    handle.promise().id = id;
    entries_.push_back(
        Entry{.id = id, .handle = handle, .owner = owner, .owner_ptr = owner, .owner_object = object});
    // The routine may start others while it runs. push_back on a deque keeps references to
    // existing elements valid, so resume() can go on using this entry. The routine may also have
    // ended by the time its id is returned.
    resume(entries_.back());
    return id;
}

void RoutineScheduler::resume(Entry& e) {
    e.running = true;
    e.handle.promise().wait = {};
    e.handle.resume();
    e.running = false;
    // A routine stopped during its own run was only marked dead by kill(); its frame can be
    // destroyed now that it is suspended.
    if (e.handle.done() || e.dead) {
        e.handle.destroy();
        e.handle = {};
        e.dead = true;
    }
}

void RoutineScheduler::kill(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    // Destroying a coroutine that is executing is undefined behaviour, so a running one is left
    // for resume() to clean up.
    if (!e.running && e.handle) {
        auto h = std::exchange(e.handle, {});
        h.destroy();
    }
}

bool RoutineScheduler::due(const Entry& e) const {
    const RoutineWait& w = e.handle.promise().wait;
    using K = RoutineWait::Kind;
    switch (w.kind) {
        case K::None:
            return true;
        case K::NextFrame:
            // A routine suspended in frame 7 is first due in frame 8, even if this pass comes
            // later in frame 7.
            return frame_ > w.frame;
        case K::EndOfFrame:
            return false;
        case K::ScaledSeconds:
            return scaled_now_ >= w.until;
        case K::RealSeconds:
            return real_now_ >= w.until;
        case K::Until:
            return !w.predicate || w.predicate();
        case K::Child:
            // A stopped child counts as ended too, so its parent is not left waiting.
            return !is_running(w.child);
    }
    return true;
}

void RoutineScheduler::resume_frame_waits() {
    // The count is taken once, so routines started during the pass, which have already had their
    // first run, are not visited. A child sits behind its parent, so a parent whose child ends in
    // this pass goes on in the next one.
    for (std::size_t i = 0, n = entries_.size(); i < n; ++i) {
        Entry& e = entries_[i];
        if (e.dead || e.running) continue;
        if (!e.owner) {
            kill(e);
            continue;
        }
        if (due(e)) resume(e);
    }
}

void RoutineScheduler::resume_end_of_frame() {
    for (std::size_t i = 0, n = entries_.size(); i < n; ++i) {
        Entry& e = entries_[i];
        if (e.dead || e.running) continue;
        if (e.handle.promise().wait.kind == RoutineWait::Kind::EndOfFrame) {
            if (e.owner)
                resume(e);
            else
                kill(e);
        }
    }
}

void RoutineScheduler::stop(RoutineId id) {
    if (Entry* e = find(id)) kill(*e);
}

void RoutineScheduler::stop_owned_by(const Component& owner) {
    for (auto& e : entries_)
        if (e.owner_ptr == &owner) kill(e);
}

void RoutineScheduler::stop_owned_by(const GameObject& object) {
    for (auto& e : entries_)
        if (e.owner_object == &object) kill(e);
}

void RoutineScheduler::stop_all() {
    for (auto& e : entries_) kill(e);
}

void RoutineScheduler::compact() {
    // A dead entry that is still running stays, because resume() holds a reference to it.
    std::erase_if(entries_, [](const Entry& e) { return e.dead && !e.running; });
}

bool RoutineScheduler::is_running(RoutineId id) const {
    const Entry* e = find(id);
    return e && !e->dead;
}

std::size_t RoutineScheduler::live_count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

RoutineScheduler::Entry* RoutineScheduler::find(RoutineId id) {
    // Ids grow with position, so a binary search finds the entry.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, RoutineId v) { return e.id < v; });
    return it != entries_.end() && it->id == id ? &*it : nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::find(RoutineId id) const {
    return const_cast<RoutineScheduler*>(this)->find(id);
}

}  // namespace pc
