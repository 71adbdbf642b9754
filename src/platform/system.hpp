#pragma once

namespace pc {

class Engine;
class Scene;

// A service that takes part in the frame: input devices, physics, the renderer.
class System {
public:
    virtual ~System() = default;
    // Step 1 of the frame (engine.hpp), before the main-thread queue drains.
    virtual void begin_frame(Engine&) {}
    // Each fixed step, after the components' fixed_update.
    virtual void fixed_step(Engine&, float /*dt*/) {}
    // Step 8 of the frame (engine.hpp).
    virtual void render(Engine&) {}
    // Asked in step 3 of each frame after a scene built behind a loading screen is complete:
    // false holds its switch back a frame, so that what it needs can be readied over several
    // frames instead of in one long one. A system must come to true within a few frames.
    [[nodiscard]] virtual bool ready_to_show(const Scene&) const { return true; }
};

}  // namespace pc
