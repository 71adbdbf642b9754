/*
 * Turns the player's place and heading into a rotating map picture with icons on it. Each update
 * aims the picture, moves the north letter and projects the overlay's blips into marks_;
 * place_icons then dresses pooled icon objects from those marks. Without a player or a picture,
 * marks_ is left empty.
 */
#include "platform/navigation/minimap.hpp"

#include "platform/engine.hpp"
#include "platform/navigation/navigation_marks.hpp"
#include "platform/ui/raw_image.hpp"
#include "platform/ui/rect_transform.hpp"

#include <algorithm>
#include <cmath>

namespace pc {

Vec2 Minimap::project(Vec2 offset, float heading_deg, float metres_per_unit) {
    const float h = heading_deg * kDeg2Rad;
    const float s = std::sin(h), c = std::cos(h);
    // Facing east (90) makes s 1 and c 0, so a point 100 metres east lies 100 ahead and 0 to the
    // right.
    const float ahead = offset.x * s + offset.y * c;
    const float right = offset.x * c - offset.y * s;
    return Vec2{right, ahead} * (1.0f / metres_per_unit);
}

std::optional<Vec2> Minimap::fit(Vec2 p, float radius, bool pinned) {
    const float d = p.length();
    if (d <= radius) return p;
    // Keeps a zero length out of the division below.
    if (!pinned || !(d > 0)) return std::nullopt;
    return p * (radius / d);
}

void Minimap::update() {
    NavigationOverlay* nav = overlay.get();
    GameObject* p = player ? player.get() : nav ? nav->player.get() : nullptr;
    RawImage* picture = map.get();
    marks_.clear();
    if (!p || !picture) return;
    const Vec3 at = p->transform().position();
    const Vec3 fwd = p->transform().forward();
    const float heading = std::atan2(fwd.x, fwd.z) * kRad2Deg;
    const Vec2 span = world_max - world_min;
    if (span.x > 0 && span.y > 0) {
        // v counts down from the north edge, hence world_max.y - at.z. With the default bounds, z
        // = 500 gives v = 0.25, and a range of 220 gives an extent of 0.22.
        picture->uv_centre = {(at.x - world_min.x) / span.x, (world_max.y - at.z) / span.y};
        picture->uv_extent = {2 * range / span.x, 2 * range / span.y};
    }
    picture->uv_rotation = heading;
    const float per_unit = range / std::max(radius_units, 1.0f);
    // Icons stay whole inside the frame.
    const float inner = std::max(radius_units - icon_size * 0.5f, 0.0f);
    // inner is already in canvas units, hence the scale of 1. Facing east puts the letter on the
    // left, at (-inner, 0).
    if (GameObject* n = north.get())
        if (auto* rt = n->get_component<RectTransform>())
            rt->anchored_position = project({0, inner}, heading, 1);
    if (nav) {
        for (const NavigationOverlay::Blip& b : nav->blips()) {
            GameObject* obj = b.object.get();
            if (!obj) continue;
            // Measured afresh because the blip's own bearing and distance start from the overlay's
            // player, who may be another object.
            const Vec3 q = obj->transform().position();
            const bool target = b.kind == NavigationMarker::Kind::Target;
            if (auto spot = fit(project({q.x - at.x, q.z - at.z}, heading, per_unit), inner, target))
                marks_.push_back({b.object, *spot, target});
        }
    }
    place_icons();
}

// The target is drawn last, over any zone it stands in; the target always as a dot.
void Minimap::place_icons() {
    GameObject* holder = map ? &map->game_object() : nullptr;
    if (!holder) return;
    // The pool only grows; surplus icons are hidden, not destroyed.
    while (icons_.size() < marks_.size())
        icons_.emplace_back(make_navigation_mark(*holder, "MinimapMark", icon_size));
    std::stable_partition(marks_.begin(), marks_.end(), [](const Mark& m) { return !m.target; });
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        GameObject* icon = icons_[i].get();
        if (!icon) continue;
        const bool shown = i < marks_.size();
        icon->set_active(shown);
        if (!shown) continue;
        const Mark& m = marks_[i];
        if (auto* rt = icon->get_component<RectTransform>()) rt->anchored_position = m.at;
        const auto* marker = m.object && !m.target ? m.object->get_component<NavigationMarker>() : nullptr;
        style_navigation_mark(*icon, marker, m.target ? target_colour : zone_colour, disc_colour);
    }
}

}  // namespace pc
