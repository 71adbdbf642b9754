#pragma once

#include "platform/game_object.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"
#include "platform/ui/rect_transform.hpp"

#include <functional>
#include <optional>
#include <string>

namespace pc {

class Text;
class Image;
class Button;

// Small helpers that keep the scene builders readable.
namespace ui {

// A full-screen canvas at the reference resolution.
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
// A button bound to `binding` (the operation it calls), with its caption in a child "Caption".
Button& button(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
               std::string binding, std::function<void()> fn, Vec2 size = {360, 110});
// A button calling the registered operation `operation` ("Component.Operation", see
// content/operations.hpp) with `argument` for the operations that take one.
Button& control(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
                const std::string& operation, Vec2 size = {360, 110},
                std::optional<int> argument = std::nullopt);

}  // namespace ui
}  // namespace pc
