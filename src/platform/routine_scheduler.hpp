#pragma once

#include "platform/ref.hpp"
#include "platform/routine.hpp"

#include <deque>

namespace pc {

class Component;
class GameObject;

// Owns every live routine. Frames of stopped routines are destroyed, so RAII inside them runs.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Takes the routine and runs it at once up to its first wait.
    RoutineId start(Component& owner, Routine routine);
    // A routine awaited by another runs on the parent's owner.
    RoutineId start_child(RoutineId parent, Routine::Handle handle);
    void stop(RoutineId id);
    void stop_owned_by(const Component& owner);
    void stop_owned_by(const GameObject& object);
    void stop_all();

    // Step 6 of the frame (engine.hpp): everything but end-of-frame waits.
    void resume_frame_waits();
    // Step 9 of the frame (engine.hpp).
    void resume_end_of_frame();
    // Drops finished entries; call only when no routine is running.
    void compact();

    void set_clock(double scaled_now, double real_now, std::uint64_t frame) {
        scaled_now_ = scaled_now;
        real_now_ = real_now;
        frame_ = frame;
    }
    [[nodiscard]] double scaled_now() const { return scaled_now_; }
    [[nodiscard]] double real_now() const { return real_now_; }
    [[nodiscard]] std::uint64_t frame() const { return frame_; }
    [[nodiscard]] bool is_running(RoutineId id) const;
    [[nodiscard]] std::size_t live_count() const;

private:
    struct Entry {
        RoutineId id = 0;
        Routine::Handle handle;
        Ref<Component> owner;
        const Component* owner_ptr = nullptr;
        const GameObject* owner_object = nullptr;
        bool running = false;
        bool dead = false;
    };

    RoutineId start_entry(Component* owner, const GameObject* object, Routine::Handle handle);
    void resume(Entry& entry);
    void kill(Entry& entry);
    [[nodiscard]] bool due(const Entry& entry) const;
    Entry* find(RoutineId id);
    const Entry* find(RoutineId id) const;

    std::deque<Entry> entries_;
    RoutineId next_id_ = 1;
    double scaled_now_ = 0;
    double real_now_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace pc
