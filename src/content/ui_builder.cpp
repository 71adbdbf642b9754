/*
 * Assembles UI objects from a rectangle plus the components each kind needs. Most helpers build on
 * element(), which places the rectangle, and control() adds a lookup of the named operation before
 * handing over to button(). Each helper returns the object or component it made, so that a scene
 * builder can adjust it further.
 */
#include "content/ui_builder.hpp"

#include "content/operations.hpp"

#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace pc::ui {

GameObject& canvas(Scene& scene, std::string name) {
    GameObject& g = scene.create(std::move(name));
    g.add_component<Canvas>();
    g.add_component<RectTransform>().stretch();
    return g;
}

GameObject& element(Scene& scene, GameObject& parent, std::string name, Vec2 pos, Vec2 size) {
    GameObject& g = scene.create(std::move(name), &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchored_position = pos;
    rt.size_delta = size;
    return g;
}

Text& label(Scene& scene, GameObject& parent, std::string name, std::string text, Vec2 pos, Vec2 size,
            float font_size) {
    auto& t = element(scene, parent, std::move(name), pos, size).add_component<Text>();
    t.text = std::move(text);
    t.font_size = font_size;
    t.raycast_target = false;
    return t;
}

Image& image(Scene& scene, GameObject& parent, std::string name, Color color, Vec2 pos, Vec2 size) {
    auto& i = element(scene, parent, std::move(name), pos, size).add_component<Image>();
    i.color = color;
    return i;
}

Image& decoration(Scene& scene, GameObject& parent, std::string name, Color color, Vec2 pos, Vec2 size) {
    Image& i = image(scene, parent, std::move(name), color, pos, size);
    i.raycast_target = false;
    return i;
}

// Stretches over the parent instead of taking a position and size. Unlike decoration(), it leaves
// raycast_target at the Image default.
GameObject& panel(Scene& scene, GameObject& parent, std::string name, Color color) {
    GameObject& g = scene.create(std::move(name), &parent);
    g.add_component<RectTransform>().stretch();
    g.add_component<Image>().color = color;
    return g;
}

Button& button(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
               std::string binding, std::function<void()> fn, Vec2 size) {
    GameObject& g = element(scene, parent, std::move(name), pos, size);
    g.add_component<Image>().color = {0.15f, 0.45f, 0.85f, 1};
    auto& b = g.add_component<Button>();
    b.on_click.add(std::move(binding), std::move(fn));
    // The caption covers the whole button. Since label() turns its raycast_target off, the pointer
    // reaches the button's own image beneath it.
    label(scene, g, "Caption", std::move(caption), {}, size, 36);
    return b;
}

Button& control(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
                const std::string& operation, Vec2 size, std::optional<int> argument) {
    // The operation is looked up now, not on the click, so its component must already be in the
    // scene when the button is built.
    std::function<void()> call = bind_operation(scene, operation, argument);
    // Calling an empty std::function throws std::bad_function_call, so a failed lookup is replaced
    // by a function that does nothing.
    if (!call) call = [] {};  // the fault was logged when binding; the button stays inert
    return button(scene, parent, std::move(name), std::move(caption), pos, operation, std::move(call), size);
}

}  // namespace pc::ui
