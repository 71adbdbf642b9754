#include "content/ui_builder.hpp"

#include "content/content_data.hpp"
#include "content/operations.hpp"
#include "platform/engine.hpp"

#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_event_system.hpp"

#include <algorithm>
#include <ctime>

namespace pc::ui {

namespace {

// The coin is always gold; the other icons take the colour of the caption.
Color icon_colour(const std::string& icon, Color caption) {
    return icon == "cash" ? theme().colour("cash") : caption;
}

}  // namespace

const ThemeContent& theme() { return game_content().theme; }

GameObject& canvas(Scene& scene, std::string name) {
    if (auto* events = scene.engine().service<UiEventSystem>()) {
        const ThemeContent& t = theme();
        events->looks.seconds = t.press_seconds;
        events->looks.hover_scale = t.hover_scale;
        events->looks.press_scale = t.press_scale;
    }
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

GameObject& panel(Scene& scene, GameObject& parent, std::string name, Color color) {
    GameObject& g = scene.create(std::move(name), &parent);
    g.add_component<RectTransform>().stretch();
    g.add_component<Image>().color = color;
    return g;
}

GameObject& backdrop(Scene& scene, GameObject& parent, std::string name, std::string_view style) {
    const ThemeStyle& st = theme().style(style);
    GameObject& g = panel(scene, parent, std::move(name), st.top);
    g.get_component<Image>()->shape.bottom_color = st.bottom;
    return g;
}

void shape(Image& img, const ThemeStyle& style, float radius, bool shadow) {
    const ThemeContent& t = theme();
    img.color = style.top;
    img.shape.bottom_color = style.bottom;
    img.shape.corner_radius = radius < 0 ? t.corner_radius : radius;
    img.shape.outline = t.outline;
    img.shape.outline_color = {1, 1, 1, 0.14f};
    img.shape.shadow = shadow ? t.shadow_blur : 0;
    img.shape.shadow_offset = t.shadow_offset;
    img.shape.shadow_opacity = t.shadow_opacity;
}

Image& card(Scene& scene, GameObject& parent, std::string name, Vec2 pos, Vec2 size, std::string_view style) {
    Image& img = image(scene, parent, std::move(name), Color::white(), pos, size);
    shape(img, theme().style(style));
    return img;
}

Text& title(Scene& scene, GameObject& parent, std::string name, std::string text, Vec2 pos, Vec2 size,
            float font_size) {
    Text& t = label(scene, parent, std::move(name), std::move(text), pos, size, font_size);
    t.face = FontFace::Display;
    return t;
}

Image& icon(Scene& scene, GameObject& parent, std::string name, std::string icon, Vec2 pos, float size,
            Color color) {
    Image& img = decoration(scene, parent, std::move(name), color, pos, {size, size});
    img.icon = std::move(icon);
    return img;
}

void style(Button& button, std::string_view style) {
    const ThemeStyle& st = theme().style(style);
    GameObject& g = button.game_object();
    const auto* rt = g.get_component<RectTransform>();
    // Small square controls take a smaller radius, so they do not turn into discs.
    const float side = rt ? std::min(rt->size_delta.x, rt->size_delta.y) : 100;
    shape(*g.get_component<Image>(), st, std::min(theme().corner_radius, side * 0.3f), true);
    g.get_component<Image>()->shape.shadow *= 0.5f;
    if (GameObject* c = g.find_child("Caption"))
        if (auto* t = c->get_component<Text>()) t->color = st.text;
    if (GameObject* i = g.find_child("Icon"))
        if (auto* img = i->get_component<Image>()) img->color = icon_colour(img->icon, st.text);
}

Image& add_icon(Scene& scene, Button& button, std::string name) {
    GameObject& g = button.game_object();
    const Vec2 size = g.get_component<RectTransform>()->size_delta;
    Text* caption = g.find_child("Caption") ? g.find_child("Caption")->get_component<Text>() : nullptr;
    const bool alone = !caption || caption->text.empty();
    const float side = std::min(size.y * 0.55f, 64.0f);
    const Color c = icon_colour(name, caption ? caption->color : Color::white());
    Image& img = icon(scene, g, "Icon", std::move(name),
                      alone ? Vec2{} : Vec2{-size.x * 0.5f + side * 0.5f + 26, 0}, side, c);
    if (!alone) {
        // The caption keeps to the room right of the icon.
        auto* rt = caption->get_component<RectTransform>();
        const float room = size.x - side - 40;
        rt->size_delta = {room - 16, size.y};
        rt->anchored_position = {size.x * 0.5f - room * 0.5f - 8, 0};
    }
    return img;
}

LoadingBar loading_bar(Scene& scene, GameObject& screen) {
    const ThemeContent& t = theme();
    Image& back = decoration(scene, screen, "LoadingBarBack", t.colour("track"), {0, -130}, {1100, 36});
    back.shape.corner_radius = 18;
    Image& fill = decoration(scene, screen, "LoadingFillAmount", t.colour("accent"), {0, -130}, {1100, 36});
    fill.shape.corner_radius = 18;
    fill.shape.bottom_color = t.style("primary").bottom;
    fill.fill_method = FillMethod::Horizontal;
    fill.set_fill_amount(0);
    Text& text = title(scene, screen, "LoadingText", "0%", {0, -205}, {400, 80}, t.heading_size);
    if (!t.tips.empty()) {
        // A different tip each time, from the wall clock's seconds.
        const auto n = static_cast<std::size_t>(std::time(nullptr)) % t.tips.size();
        Image& tip = card(scene, screen, "LoadingTipCard", {0, -360}, {1300, 120}, "card");
        tip.raycast_target = false;
        icon(scene, tip.game_object(), "LoadingTipIcon", "star", {-590, 0}, 56, t.colour("accent"));
        label(scene, tip.game_object(), "LoadingTip", t.tips[n], {40, 0}, {1140, 110}, t.caption_size).color =
            t.colour("muted");
    }
    return {fill, text};
}

Button& button(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
               std::string binding, std::function<void()> fn, Vec2 size) {
    GameObject& g = element(scene, parent, std::move(name), pos, size);
    g.add_component<Image>();
    auto& b = g.add_component<Button>();
    b.on_click.add(std::move(binding), std::move(fn));
    Text& t = label(scene, g, "Caption", std::move(caption), {}, size, std::min(44.0f, size.y * 0.45f));
    t.face = FontFace::Display;
    style(b, "secondary");
    return b;
}

Button& control(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
                const std::string& operation, Vec2 size, std::optional<int> argument) {
    std::function<void()> call = bind_operation(scene, operation, argument);
    if (!call) call = [] {};  // the fault was logged when binding; the button stays inert
    return button(scene, parent, std::move(name), std::move(caption), pos, operation, std::move(call), size);
}

}  // namespace pc::ui
