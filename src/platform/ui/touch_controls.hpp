#pragma once

#include "platform/math.hpp"
#include "platform/ref.hpp"
#include "platform/system.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace pc {

class GameObject;
class Input;
struct UiNode;

// Turns fingers on touch buttons into held keys, each finger tracked by its id, so a thumb
// can steer while the other holds the throttle. A finger that goes down on a button holds its
// key and is the button's (claimed: not the mouse, not a UI pointer) until it lifts; sliding
// onto another button moves the hold there, sliding off lets go. A key is held while any
// finger holds a button of it. Add it after the device back-ends, before the systems that
// read keys (the control bindings, the UI).
class TouchControls final : public System {
public:
    void begin_frame(Engine& engine) override;
    // One frame of touches against a screen of that size.
    void process(Engine& engine, int width, int height);

    // The touch button whose graphic takes a finger at `p` in `nodes`, or null.
    [[nodiscard]] static GameObject* button_at(const std::vector<UiNode>& nodes, Vec2 p);

private:
    void track(Input& in, const std::vector<UiNode>& nodes);
    void hold_keys(Input& in);

    std::map<int, Ref<GameObject>> fingers_;  // finger -> the button it holds (empty: slid off)
    std::set<std::string> held_;
    std::vector<Ref<GameObject>> shown_held_;  // buttons whose held look is on
};

}  // namespace pc
