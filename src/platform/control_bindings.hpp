#pragma once

#include "platform/system.hpp"

#include <map>
#include <string>

namespace pc {

class Input;

// Turns keyboard and gamepad input into the held driving controls: "throttle" (w, up, right
// trigger), "brake" (s, down, left trigger), "steer" -1..1 (a/d, left/right, left stick) and
// "shift" (left/right shift, gamepad right shoulder). A control the devices leave at zero is
// not touched, so values a script holds survive. Add it after the device back-end.
class ControlBindings final : public System {
public:
    static constexpr float kStickDeadZone = 0.15f;

    void begin_frame(Engine& engine) override;
    void apply(Input& input);

private:
    void feed(Input& input, const std::string& control, float value);

    std::map<std::string, bool> owned_;  // controls this set on the last frame
};

}  // namespace pc
