#pragma once

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

#include <string>

namespace pc {

// The face of the simulated services' cards and their controls: rounded, running from `top`
// to `bottom`, with a thin outline and a soft shadow, as the game's own cards are drawn.
inline void card_face(Image& img, Color top, Color bottom, float radius) {
    img.color = top;
    img.shape.bottom_color = bottom;
    img.shape.corner_radius = radius;
    img.shape.outline = 2;
    img.shape.outline_color = {1, 1, 1, 0.14f};
    img.shape.shadow = 24;
    img.shape.shadow_offset = {0, -8};
}

// Sample ads are paper-light with near-black ink and carry a "SAMPLE AD" tag, so that they
// never pass for the game's own screens and controls.
inline constexpr Color kSamplePaperTop{0.96f, 0.95f, 0.91f, 1}, kSamplePaperBottom{0.89f, 0.87f, 0.8f, 1};
inline constexpr Color kSampleInk{0.1f, 0.1f, 0.1f, 1}, kSampleTag{1, 0.69f, 0.13f, 1};

// The "SAMPLE AD" tag on `parent`, `at` from its point `anchor`.
inline GameObject& add_sample_tag(Engine& engine, GameObject& parent, const std::string& name, Vec2 anchor,
                                  Vec2 at) {
    GameObject& g = engine.create(name, &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchor_min = rt.anchor_max = anchor;
    rt.anchored_position = at;
    rt.size_delta = {250, 64};
    auto& face = g.add_component<Image>();
    face.color = kSampleTag;
    face.shape.corner_radius = 32;
    face.raycast_target = false;
    GameObject& label = engine.create(name + "Text", &g);
    label.add_component<RectTransform>().stretch();
    auto& t = label.add_component<Text>();
    t.text = "SAMPLE AD";
    t.face = FontFace::Display;
    t.font_size = 40;
    t.color = kSampleInk;
    t.raycast_target = false;
    return g;
}

}  // namespace pc
