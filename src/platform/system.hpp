#pragma once

namespace pc {

class Engine;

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
};

}  // namespace pc
