#pragma once

#include "platform/game_object.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"
#include "platform/ui/rect_transform.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Text;
class Image;
class Button;
struct ThemeContent;
struct ThemeStyle;
struct LayoutContent;
struct LayoutNode;

// Small helpers that keep the scene builders readable.
namespace ui {

// The look of the current content (theme.json).
[[nodiscard]] const ThemeContent& theme();

// A full-screen canvas at the reference resolution; the controls of its scene ease between
// their states as the theme says.
GameObject& canvas(Scene& scene, std::string name);
// A UI element under `parent`, centred at `pos` (canvas units from the parent's centre).
GameObject& element(Scene& scene, GameObject& parent, std::string name, Vec2 pos, Vec2 size);
// Labels let pointer input through to what lies under them.
Text& label(Scene& scene, GameObject& parent, std::string name, std::string text, Vec2 pos,
            Vec2 size = {600, 80}, float font_size = 40);
Image& image(Scene& scene, GameObject& parent, std::string name, Color color, Vec2 pos, Vec2 size);
// An image that only shows (a bar, an icon, a frame): the pointer goes through it.
Image& decoration(Scene& scene, GameObject& parent, std::string name, Color color, Vec2 pos, Vec2 size);
// A panel that fills its parent, with a background colour.
GameObject& panel(Scene& scene, GameObject& parent, std::string name, Color color);
// A panel that fills its parent with the theme's style `style` as a top-to-bottom gradient.
GameObject& backdrop(Scene& scene, GameObject& parent, std::string name, std::string_view style = "backdrop");
// Gives `img` the face of `style`: rounded corners (`radius`, canvas units; negative: the
// theme's), the gradient, a thin outline and, with `shadow`, the theme's soft drop shadow.
void shape(Image& img, const ThemeStyle& style, float radius = -1, bool shadow = true);
// A rounded, shadowed card that blocks the pointer (the face of a popup or a group of controls).
Image& card(Scene& scene, GameObject& parent, std::string name, Vec2 pos, Vec2 size,
            std::string_view style = "panel");
// A title in the display face.
Text& title(Scene& scene, GameObject& parent, std::string name, std::string text, Vec2 pos, Vec2 size,
            float font_size);
// An icon of the renderer's set ("cash", "fuel", ...), which lets the pointer through.
Image& icon(Scene& scene, GameObject& parent, std::string name, std::string icon, Vec2 pos, float size,
            Color color);
// Restyles a button: its face and its caption's colour.
void style(Button& button, std::string_view style);
// Puts an icon on a button: before its caption, or alone in the middle when it has none.
Image& add_icon(Scene& scene, Button& button, std::string icon);
// A loading screen's progress bar on `screen`, its percentage under it and a tip of the theme
// below ("LoadingFillAmount", "LoadingText", "LoadingTip").
struct LoadingBar {
    Image& fill;
    Text& percentage;
};
LoadingBar loading_bar(Scene& scene, GameObject& screen);
// A button bound to `binding` (the operation it calls), with its caption in a child "Caption".
Button& button(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
               std::string binding, std::function<void()> fn, Vec2 size = {360, 110});
// A button with its caption in a child "Caption", not yet bound to anything.
Button& bare_button(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
                    Vec2 size);
// A button calling the registered operation `operation` ("Component.Operation", see
// content/operations.hpp) with `argument` for the operations that take one.
Button& control(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
                const std::string& operation, Vec2 size = {360, 110},
                std::optional<int> argument = std::nullopt);

// Makes the screens of a layout file (menu_layout.json, hud_layout.json) as they are listed;
// a scene's builder then only wires its components to the objects, found by name.
class LayoutBuilder {
public:
    LayoutBuilder(Scene& scene, const LayoutContent& layout) : scene_(scene), layout_(layout) {}
    // The controls the layout lists for `screen`, made under `parent` in their order.
    void build(std::string_view screen, GameObject& parent);
    // A copy of the control `control` of `screen` under `parent`, named `name`: for what the
    // game makes once per use (a mission's read-out); null, and the fault logged, without it.
    GameObject* copy(std::string_view screen, std::string_view control, GameObject& parent, std::string name);
    // Binds every control made so far to its operation: last, once the components they call
    // are in the scene.
    void bind();

private:
    GameObject* make(GameObject& parent, const LayoutNode& n, std::string name);

    struct Binding {
        GameObject* object;
        const LayoutNode* node;
    };
    Scene& scene_;
    const LayoutContent& layout_;
    std::vector<Binding> bindings_;
};

// The object at `path` under `root` ("Card/Title"); null, and the fault logged, when the layout
// did not make it.
GameObject* part(GameObject& root, std::string_view path);
template <class T>
T* part(GameObject& root, std::string_view path) {
    GameObject* g = part(root, path);
    return g ? g->get_component<T>() : nullptr;
}

}  // namespace ui
}  // namespace pc
