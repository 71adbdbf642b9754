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
    // A control eases into the look of its new state over `seconds` of real time, and grows
    // while hovered or focused and shrinks while pressed (with its caption and icon).
    float seconds = 0.1f;
    float hover_scale = 1.05f;
    float press_scale = 0.94f;
};

// Pointer and focus input for the UI: buttons press when a mouse button or a finger goes down
// and comes up on them, and sliders follow a dragging pointer. While a focus scope (a menu
// panel, popup or result panel) is up, the arrow keys, Tab, the gamepad's d-pad and left stick
// move a focus among its controls that Return, Enter or gamepad A press, and Escape goes to
// the topmost scope first. The topmost graphic under the pointer that takes input (see
// `takes_hit`) wins, so a panel in front of a button blocks it unless an enclosing panel
// group lets pointers through. Add it after the device back-ends.
class UiEventSystem final : public System {
public:
    ButtonLooks looks;

    void begin_frame(Engine& engine) override;
    // One frame of UI input against a screen of that size.
    void process(Engine& engine, int width, int height);

    // The look multiplier for the graphic on a control's own object; white for anything else.
    [[nodiscard]] Color tint(const GameObject& object) const;
    // The control's size factor in its state, eased like the tint; 1 for anything else.
    [[nodiscard]] float scale(const GameObject& object) const;
    [[nodiscard]] GameObject* focused() const { return focused_.get(); }
    [[nodiscard]] GameObject* hovered() const { return hovered_.get(); }
    void set_focus(GameObject* object) { focused_ = object; }
    // A press that began on a control is held: the drag is the control's, not the world's.
    [[nodiscard]] bool pointer_on_control() const { return pressed_ || dragging_; }

    // The object whose graphic takes a pointer at screen point `p` in `nodes` (topmost
    // first), or null, and the control (button or slider) that owns it.
    [[nodiscard]] static GameObject* hit(const std::vector<UiNode>& nodes, Vec2 p);
    [[nodiscard]] static GameObject* control_at(const std::vector<UiNode>& nodes, Vec2 p);
    // Whether the node's object catches pointers: an input target graphic that is enabled and
    // visible (some opacity, and some text on a label), or a slider.
    [[nodiscard]] static bool takes_hit(const UiNode& node);

private:
    struct Pointer {
        Vec2 position;
        bool down = false, held = false, up = false, hovering = false;
    };
    [[nodiscard]] Pointer read_pointer(const Input& in);
    void handle_pointer(const Pointer& p);
    void handle_navigation(const Input& in);
    [[nodiscard]] GameObject* top_scope() const;
    [[nodiscard]] std::vector<const UiNode*> focus_candidates(const GameObject* scope) const;
    [[nodiscard]] bool in_scope(const GameObject& o) const;
    void handle_cancel(Input& in);
    void move_focus(Vec2 direction);
    void step_slider(GameObject& object, float direction);
    void drag(Vec2 p);
    [[nodiscard]] Color target_tint(const GameObject& o) const;
    [[nodiscard]] float target_scale(const GameObject& o) const;
    void animate(float seconds);

    // The controls on their way between two looks.
    struct Motion {
        Ref<GameObject> object;
        Color tint;
        float scale = 1;
    };
    std::vector<Motion> moving_;

    std::vector<UiNode> nodes_;
    Ref<GameObject> hovered_, pressed_, focused_, dragging_;
    int finger_ = -1;
    bool submit_held_ = false;
    Vec2 stick_{};
    Ref<GameObject> scope_;
};

// WCAG contrast ratio of two colours' relative luminance (1 to 21), opacity left aside.
[[nodiscard]] float contrast_ratio(Color a, Color b);
// The outline that shows the focus on a control of colour `control`: white or near black,
// whichever stands out more (at least 4.5:1 against any colour).
[[nodiscard]] Color focus_outline_color(Color control);

}  // namespace pc
