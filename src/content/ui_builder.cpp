/*
 * Turns theme values and layout nodes into scene objects that carry UI components. The free
 * helpers stack: element makes the object and its rect, label and image add a graphic to it, and
 * card, title, icon and the button functions dress that result. LayoutBuilder walks a screen's
 * nodes recursively through the same helpers and queues the controls that name an operation; bind
 * then attaches those operations, so it has to come after the components they call. Theme values
 * are copied into the components when they are made or styled, so finished objects do not follow a
 * later change of theme.
 */
#include "content/ui_builder.hpp"

#include "content/content_data.hpp"
#include "content/operations.hpp"
#include "platform/engine.hpp"

#include "platform/log.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/fade.hpp"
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
    // The hover and press looks belong to the engine's event system, not to the canvas, so the
    // canvas made last sets them for all controls. Without that service the canvas is still made.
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
    // The image's own colour is the top of the gradient, already set by panel; only the lower end
    // is left to set.
    g.get_component<Image>()->shape.bottom_color = st.bottom;
    return g;
}

// Overwrites the colour and the shape fields below, so a caller that wants its own corner, blur or
// lower colour must set it after this call, as style, make and dress_image do.
void shape(Image& img, const ThemeStyle& style, float radius, bool shadow) {
    const ThemeContent& t = theme();
    img.color = style.top;
    img.shape.bottom_color = style.bottom;
    // Zero is a real radius and gives square corners; only a negative one asks for the theme's.
    img.shape.corner_radius = radius < 0 ? t.corner_radius : radius;
    img.shape.outline = t.outline;
    img.shape.outline_color = {1, 1, 1, 0.14f};
    img.shape.shadow = shadow ? t.shadow_blur : 0;
    img.shape.shadow_offset = t.shadow_offset;
    img.shape.shadow_opacity = t.shadow_opacity;
}

Image& card(Scene& scene, GameObject& parent, std::string name, Vec2 pos, Vec2 size, std::string_view style) {
    // White is only a placeholder: shape replaces it with the style's top colour on the next line.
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

// Needs an Image on the button's object, which bare_button adds before calling this. The caption
// and the icon are optional and are looked up by child name, so renaming either child would leave
// it in its old colour.
void style(Button& button, std::string_view style) {
    const ThemeStyle& st = theme().style(style);
    GameObject& g = button.game_object();
    const auto* rt = g.get_component<RectTransform>();
    // Small square controls take a smaller radius, so they do not turn into discs.
    const float side = rt ? std::min(rt->size_delta.x, rt->size_delta.y) : 100;
    // The cap is 30% of the shorter side: a 40 by 40 control gets at most 12 units and a 360 by
    // 110 button at most 33, or the theme's radius where that is smaller.
    shape(*g.get_component<Image>(), st, std::min(theme().corner_radius, side * 0.3f), true);
    // Buttons carry half the theme's blur. Restyling does not halve it again, since shape has just
    // written the full value.
    g.get_component<Image>()->shape.shadow *= 0.5f;
    if (GameObject* c = g.find_child("Caption"))
        if (auto* t = c->get_component<Text>()) t->color = st.text;
    if (GameObject* i = g.find_child("Icon"))
        if (auto* img = i->get_component<Image>()) img->color = icon_colour(img->icon, st.text);
}

// Takes its colour from the caption as it is now, so style the button first. The child must be
// called "Icon" for a later style call to recolour it.
Image& add_icon(Scene& scene, Button& button, std::string name) {
    GameObject& g = button.game_object();
    const Vec2 size = g.get_component<RectTransform>()->size_delta;
    Text* caption = g.find_child("Caption") ? g.find_child("Caption")->get_component<Text>() : nullptr;
    // A caption child with empty text counts as none: the icon then sits in the middle and the
    // caption's rect is left alone.
    const bool alone = !caption || caption->text.empty();
    const float side = std::min(size.y * 0.55f, 64.0f);
    // Worked out before the next statement, which moves the name away.
    const Color c = icon_colour(name, caption ? caption->color : Color::white());
    Image& img = icon(scene, g, "Icon", std::move(name),
                      alone ? Vec2{} : Vec2{-size.x * 0.5f + side * 0.5f + 26, 0}, side, c);
    // On a 360 by 110 button the icon is 60.5 units wide and centred at x -123.75, so it ends at
    // -93.5. The room is 259.5, which makes the caption 243.5 wide and centred at 42.25: it runs
    // from -79.5 to 164, 14 units clear of the icon and 16 short of the right edge.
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
    // Has the same rect and corner radius as the track, so a full bar covers it exactly; change
    // the two together.
    Image& fill = decoration(scene, screen, "LoadingFillAmount", t.colour("accent"), {0, -130}, {1100, 36});
    fill.shape.corner_radius = 18;
    fill.shape.bottom_color = t.style("primary").bottom;
    fill.fill_method = FillMethod::Horizontal;
    // Starts empty to agree with the "0%" text below, until the caller moves both.
    fill.set_fill_amount(0);
    Text& text = title(scene, screen, "LoadingText", "0%", {0, -205}, {400, 80}, t.heading_size);
    // The check also keeps the remainder below from dividing by zero. With 5 tips, a clock reading
    // of 1003 seconds picks index 3.
    if (!t.tips.empty()) {
        // A different tip each time, from the wall clock's seconds.
        const auto n = static_cast<std::size_t>(std::time(nullptr)) % t.tips.size();
        Image& tip = card(scene, screen, "LoadingTipCard", {0, -360}, {1300, 120}, "card");
        // A card takes the pointer by default; this one is only for reading.
        tip.raycast_target = false;
        icon(scene, tip.game_object(), "LoadingTipIcon", "star", {-590, 0}, 56, t.colour("accent"));
        label(scene, tip.game_object(), "LoadingTip", t.tips[n], {40, 0}, {1140, 110}, t.caption_size).color =
            t.colour("muted");
    }
    // The result holds references to components of the scene, so it must not be used after they
    // are destroyed.
    return {fill, text};
}

Button& bare_button(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
                    Vec2 size) {
    GameObject& g = element(scene, parent, std::move(name), pos, size);
    // The image and the caption must both exist before style runs: it writes to the first without
    // a check and colours the second.
    g.add_component<Image>();
    auto& b = g.add_component<Button>();
    // The text follows the height up to a limit: a button 60 high gets 27, while one 110 high
    // would get 49.5 and is held at 44.
    Text& t = label(scene, g, "Caption", std::move(caption), {}, size, std::min(44.0f, size.y * 0.45f));
    t.face = FontFace::Display;
    style(b, "secondary");
    return b;
}

Button& button(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
               std::string binding, std::function<void()> fn, Vec2 size) {
    Button& b = bare_button(scene, parent, std::move(name), std::move(caption), pos, size);
    b.on_click.add(std::move(binding), std::move(fn));
    return b;
}

// Binds at once, unlike LayoutBuilder, so the component the operation calls should already be in
// the scene.
Button& control(Scene& scene, GameObject& parent, std::string name, std::string caption, Vec2 pos,
                const std::string& operation, Vec2 size, std::optional<int> argument) {
    std::function<void()> call = bind_operation(scene, operation, argument);
    if (!call) call = [] {};  // the fault was logged when binding; the button stays inert
    return button(scene, parent, std::move(name), std::move(caption), pos, operation, std::move(call), size);
}

namespace {

// A literal value wins over a theme name, and the fallback serves only when neither is given.
Color colour_of(const LayoutColour& c, Color fallback = Color::white()) {
    return c.value ? *c.value : c.name.empty() ? fallback : theme().resolve(c.name);
}

// Points are fractions of the parent with y growing upwards, so "top_left" is {0, 1}. Other words,
// "centre" among them, give the middle; make handles "stretch" before it gets here.
Vec2 anchor_point(std::string_view anchor) {
    if (anchor == "top_left") return {0, 1};
    if (anchor == "top_right") return {1, 1};
    if (anchor == "top") return {0.5f, 1};
    if (anchor == "bottom_left") return {0, 0};
    if (anchor == "bottom") return {0.5f, 0};
    if (anchor == "bottom_right") return {1, 0};
    return {0.5f, 0.5f};
}

float font_of(const LayoutNode& n, float fallback) {
    const ThemeContent& t = theme();
    const float size = n.font == "display"   ? t.display_size
                       : n.font == "title"   ? t.title_size
                       : n.font == "heading" ? t.heading_size
                       : n.font == "body"    ? t.body_size
                       : n.font == "caption" ? t.caption_size
                       : n.font_size > 0     ? n.font_size
                                             : fallback;
    return size * n.font_scale;
}

// Changes only what the node states, so the defaults set by label or title stay for the rest.
void dress_text(Text& t, const LayoutNode& n) {
    if (n.colour.given()) t.color = colour_of(n.colour);
    if (n.align == "left") t.alignment = TextAlign::Left;
    if (n.align == "right") t.alignment = TextAlign::Right;
    if (n.shrink_to > 0) {
        t.best_fit = true;
        t.min_font_size = n.shrink_to;
    }
    if (!n.style.empty()) {
        // A face of its own under the text.
        Image& face = t.game_object().add_component<Image>();
        shape(face, theme().style(n.style), n.radius.value_or(-1), n.shadow);
        face.raycast_target = false;
    }
}

// For a card this runs after shape, which is how a node's own radius and lower colour win over
// those of the style.
void dress_image(Image& img, const LayoutNode& n) {
    if (n.radius) img.shape.corner_radius = *n.radius;
    if (n.bottom_colour.given()) img.shape.bottom_color = colour_of(n.bottom_colour);
    if (n.fill) img.fill_method = FillMethod::Horizontal;
    if (n.pass) img.raycast_target = false;
}

// The node's text is looked up through ui_text, while its value is shown exactly as written.
std::string caption_of(const LayoutNode& n) { return n.text.empty() ? n.value : ui_text(n.text); }

}  // namespace

void LayoutBuilder::build(std::string_view screen, GameObject& parent) {
    auto it = layout_.screens.find(screen);
    if (it == layout_.screens.end()) {
        log_error("layout: the screen {} lists no controls", screen);
        return;
    }
    for (const LayoutNode& n : it->second) make(parent, n, n.name);
}

// Searches only the screen's top-level controls, though the match brings its children along under
// their layout names. Operations in the copy are queued like others, so bind must be called again
// after copying.
GameObject* LayoutBuilder::copy(std::string_view screen, std::string_view control, GameObject& parent,
                                std::string name) {
    if (auto it = layout_.screens.find(screen); it != layout_.screens.end())
        for (const LayoutNode& n : it->second)
            if (n.name == control) return make(parent, n, std::move(name));
    log_error("layout: the screen {} has no {}", screen, control);
    return nullptr;
}

// Makes the control by kind, then anchors it, queues its operation, makes its children and finally
// sets whether it is active.
GameObject* LayoutBuilder::make(GameObject& parent, const LayoutNode& n, std::string name) {
    Scene& s = scene_;
    const ThemeContent& t = theme();
    GameObject* made = nullptr;
    if (n.kind == "group") {
        made = &element(s, parent, name, n.at, n.size);
    } else if (n.kind == "label" || n.kind == "title") {
        Text& text = n.kind == "title" ? title(s, parent, name, caption_of(n), n.at, n.size, font_of(n, 40))
                                       : label(s, parent, name, caption_of(n), n.at, n.size, font_of(n, 40));
        dress_text(text, n);
        made = &text.game_object();
    } else if (n.kind == "image") {
        Image& img = image(s, parent, name, colour_of(n.colour), n.at, n.size);
        dress_image(img, n);
        made = &img.game_object();
    } else if (n.kind == "card") {
        Image& img = card(s, parent, name, n.at, n.size, n.style.empty() ? "panel" : n.style);
        // card has no switch for the shadow, so it is taken off afterwards by zeroing the blur.
        if (!n.shadow) img.shape.shadow = 0;
        dress_image(img, n);
        made = &img.game_object();
    } else if (n.kind == "icon") {
        // Icons are square: only the node's width counts.
        made = &icon(s, parent, name, n.icon, n.at, n.size.x, colour_of(n.colour)).game_object();
    } else if (n.kind == "button") {
        Button& b = bare_button(s, parent, name, caption_of(n), n.at, n.size);
        // Without a font in the node, the caption keeps the size bare_button worked out from the
        // height.
        if (n.font_size > 0 || !n.font.empty())
            if (auto* caption = part<Text>(b.game_object(), "Caption")) caption->font_size = font_of(n, 40);
        // Before add_icon, so that the icon picks up the final caption colour.
        style(b, n.style.empty() ? "secondary" : n.style);
        if (!n.icon.empty()) add_icon(s, b, n.icon);
        made = &b.game_object();
    } else if (n.kind == "popup") {
        // The ride dimmed behind a rounded card; the popup's controls go on the popup itself.
        const ThemeStyle& back = t.style("backdrop");
        // Only the style's colours are used; the opacity is fixed here, from 0.55 at the top to
        // 0.8 at the bottom.
        made = &panel(s, parent, name, {back.top.r, back.top.g, back.top.b, 0.55f});
        made->get_component<Image>()->shape.bottom_color =
            Color{back.bottom.r, back.bottom.g, back.bottom.b, 0.8f};
        card(s, *made, name + "Card", {}, n.size, n.style.empty() ? "panel" : n.style).raycast_target = false;
        made->add_component<CanvasGroup>();
        made->add_component<Fade>().seconds = t.panel_seconds;
    }
    // An unknown kind makes nothing, and its children are left out with it.
    if (!made) return nullptr;
    if (auto* rt = made->get_component<RectTransform>(); rt && n.anchor != "centre") {
        if (n.anchor == "stretch") {
            rt->stretch();
        } else {
            // Anchor and pivot share one point, so the node's position runs from the parent's
            // corner to the same corner of the control: "top_right" at {-20, -20} leaves 20 units
            // to both edges.
            rt->anchor_min = rt->anchor_max = rt->pivot = anchor_point(n.anchor);
        }
    }
    if (!n.bind.empty()) {
        // Any kind can be made clickable; a control that already has a Button keeps it.
        if (!made->get_component<Button>()) made->add_component<Button>();
        // Both pointers are raw, so the object and the layout's node must stay in place until bind
        // has run.
        bindings_.push_back({made, &n});
    }
    for (const LayoutNode& child : n.children) make(*made, child, child.name);
    if (!n.active) made->set_active(false);
    return made;
}

void LayoutBuilder::bind() {
    for (const Binding& b : bindings_) {
        std::function<void()> call = bind_operation(scene_, b.node->bind, b.node->argument, b.object);
        if (!call) call = [] {};  // the fault was logged when binding; the control stays inert
        b.object->get_component<Button>()->on_click.add(b.node->bind, std::move(call));
    }
    // Emptying the queue keeps a second call from attaching the same operations twice, and lets a
    // later copy be bound on its own.
    bindings_.clear();
}

GameObject* part(GameObject& root, std::string_view path) {
    GameObject* g = root.find_child(path);
    if (!g) log_error("layout: {} has no {}", root.name(), path);
    return g;
}

}  // namespace pc::ui
