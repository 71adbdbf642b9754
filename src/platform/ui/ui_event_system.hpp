#pragma once

#include "platform/math.hpp"
#include "platform/ref.hpp"
#include "platform/system.hpp"
#include "platform/ui/ui_layout.hpp"

#include <vector>

namespace pc {

class GameObject;
class Input;

// Colour multipliers for a control's own graphic in each of its states.
struct ButtonLooks {
    Color normal{1, 1, 1, 1};
    Color hovered{0.88f, 0.88f, 0.88f, 1};
    Color pressed{0.68f, 0.68f, 0.68f, 1};
    Color focused{0.82f, 0.82f, 0.92f, 1};
    Color disabled{0.6f, 0.6f, 0.6f, 0.5f};
};

// Pointer and focus input for the UI: buttons press when a mouse button or a finger goes down
// and comes up on them, sliders follow a dragging pointer, and the arrow keys, Tab, the
// gamepad's d-pad and left stick move a focus that Return, Enter or gamepad A press. The
// topmost graphic under the pointer takes the hit, so a panel in front of a button blocks it
// unless an enclosing panel group lets pointers through. Add it after the device back-ends.
class UiEventSystem final : public System {
public:
    ButtonLooks looks;

    void begin_frame(Engine& engine) override;
    // One frame of UI input against a screen of that size.
    void process(Engine& engine, int width, int height);

    // The look multiplier for the graphic on a control's own object; white for anything else.
    [[nodiscard]] Color tint(const GameObject& object) const;
    [[nodiscard]] GameObject* focused() const { return focused_.get(); }
    [[nodiscard]] GameObject* hovered() const { return hovered_.get(); }
    void set_focus(GameObject* object) { focused_ = object; }

private:
    struct Pointer {
        Vec2 position;
        bool down = false, held = false, up = false, hovering = false;
    };
    [[nodiscard]] Pointer read_pointer(const Input& in);
    void handle_pointer(const Pointer& p);
    void handle_navigation(const Input& in);
    [[nodiscard]] GameObject* hit(Vec2 p) const;
    [[nodiscard]] std::vector<const UiNode*> focus_candidates() const;
    void move_focus(Vec2 direction);
    void step_slider(GameObject& object, float direction);
    void drag(Vec2 p);

    std::vector<UiNode> nodes_;
    Ref<GameObject> hovered_, pressed_, focused_, dragging_;
    int finger_ = -1;
    bool submit_held_ = false;
    Vec2 stick_{};
};

}  // namespace pc
