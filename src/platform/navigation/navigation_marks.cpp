/*
 * Builds and restyles the round mark for a marker: a disc object with one picture child. The style
 * step relies on the layout the build step makes, reading the size back from the corner radius and
 * the picture from child 0.
 */
#include "platform/navigation/navigation_marks.hpp"

#include "platform/engine.hpp"
#include "platform/navigation/navigation_overlay.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"

#include <string>

namespace pc {

GameObject& make_navigation_mark(GameObject& parent, const char* name, float size) {
    GameObject& mark = parent.engine().create(name, &parent);
    mark.add_component<RectTransform>().size_delta = {size, size};
    auto& dot = mark.add_component<Image>();
    dot.shape.corner_radius = size / 2;
    dot.raycast_target = false;
    GameObject& picture = parent.engine().create("Icon", &mark);
    // At 0.64 of the diameter the square's corners stay inside the circle: for size 44 it is 28.16
    // wide, about 39.8 across the diagonal.
    picture.add_component<RectTransform>().size_delta = {size * 0.64f, size * 0.64f};
    picture.add_component<Image>().raycast_target = false;
    return mark;
}

void style_navigation_mark(GameObject& mark, const NavigationMarker* marker, Color colour, Color disc) {
    // A null marker and an empty icon both mean a plain dot.
    const bool pictured = marker && !marker->icon.empty();
    if (auto* dot = mark.get_component<Image>()) {
        const float size = dot->shape.corner_radius * 2;
        dot->color = pictured ? disc : colour;
        dot->shape.outline = size * (pictured ? 0.08f : 0.11f);
        dot->shape.outline_color = pictured ? colour : Color{0, 0, 0, 0.55f};
    }
    GameObject* picture = mark.child_count() > 0 ? mark.child(0) : nullptr;
    if (!picture) return;
    picture->set_active(pictured);
    if (auto* img = picture->get_component<Image>(); img && pictured) {
        if (img->icon != marker->icon) img->icon = marker->icon;
        img->color = colour;
    }
}

}  // namespace pc
