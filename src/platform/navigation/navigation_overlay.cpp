/*
 * Finds markers, measures them against the player's heading and slides marks and compass letters
 * along a strip. Each update fills blips_ with the target first and then the other markers in
 * range; place_icons matches mark i to blip i. Blips outside the strip's angle stay in the list
 * with on_strip false, so the minimap can still show them.
 */
#include "platform/navigation/navigation_overlay.hpp"

#include "platform/engine.hpp"
#include "platform/navigation/navigation_marks.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace pc {
namespace {

constexpr double kScanInterval = 0.5;  // real seconds between looks for new markers
// Canvas units below the strip's top edge: the compass points' row, the markers' under it.
constexpr float kPointsRow = -22;
constexpr float kMarkersRow = -74;
constexpr float kMarkSize = 48;

}  // namespace

void NavigationOverlay::refresh_markers() {
    // The list holds references, not owners, so a marker destroyed between two scans reads as null
    // and update skips it.
    markers_.clear();
    for (NavigationMarker* m : engine().find_objects_of_type<NavigationMarker>()) markers_.emplace_back(m);
}

void NavigationOverlay::update() {
    // The search runs at most twice a second, so a new marker can take about half a second to
    // appear.
    if (engine().time().real_time() >= next_scan_) {
        refresh_markers();
        next_scan_ = engine().time().real_time() + kScanInterval;
    }
    blips_.clear();
    GameObject* p = player.get();
    if (!p) {
        // With blips_ empty this hides the marks left from the last update.
        place_icons();
        return;
    }
    Vec3 origin = p->transform().position();
    Vec3 heading = p->transform().forward();
    float heading_deg = std::atan2(heading.x, heading.z) * kRad2Deg;
    place_compass_points(heading_deg);
    auto add = [&](GameObject& obj, NavigationMarker::Kind kind) {
        Vec3 d = obj.transform().position() - origin;
        // Height is dropped, so a marker on a roof counts as near as one at street level.
        d.y = 0;
        float dist = d.length();
        // The target shows at any distance: which way it lies matters most when it is far.
        if (dist > range && kind != NavigationMarker::Kind::Target) return;
        // On the same spot no direction exists, so the bearing is taken as straight ahead.
        float bearing = dist > 1e-3f ? mathf::delta_angle(heading_deg, std::atan2(d.x, d.z) * kRad2Deg) : 0;
        blips_.push_back({Ref<GameObject>(obj), kind, bearing, dist, std::abs(bearing) <= strip_half_angle});
    };
    GameObject* goal = target.get();
    if (goal && goal->active_in_hierarchy()) add(*goal, NavigationMarker::Kind::Target);
    for (auto& m : markers_) {
        NavigationMarker* mk = m.get();
        // An active target has its blip already; skipping it here avoids a second mark.
        if (!mk || !mk->is_active_and_enabled() || &mk->game_object() == goal) continue;
        add(mk->game_object(), mk->kind);
    }
    place_icons();
}

// One mark per blip under the canvas, slid along the strip by bearing.
void NavigationOverlay::place_icons() {
    GameObject* c = canvas.get();
    if (!c) return;
    // Marks destroyed elsewhere are dropped first, so that the loop below makes new ones in their
    // place.
    std::erase_if(icons_, [](const Ref<GameObject>& r) { return !r; });
    while (icons_.size() < blips_.size()) {
        GameObject& mark = make_navigation_mark(*c, "NavigationBlip", kMarkSize);
        auto& rt = *mark.get_component<RectTransform>();
        rt.anchor_min = rt.anchor_max = {0.5f, 1.0f};
        icons_.emplace_back(mark);
    }
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        GameObject* mark = icons_[i].get();
        if (!mark) continue;
        bool shown = i < blips_.size() && blips_[i].on_strip;
        mark->set_active(shown);
        if (!shown) continue;
        const Blip& b = blips_[i];
        // A bearing of half strip_half_angle lands half of strip_half_width from the middle.
        if (auto* rt = mark->get_component<RectTransform>())
            rt->anchored_position = {b.bearing / strip_half_angle * strip_half_width, kMarkersRow};
        style_navigation_mark(*mark, b.object ? b.object->get_component<NavigationMarker>() : nullptr,
                              b.kind == NavigationMarker::Kind::Target ? target_colour : zone_colour,
                              disc_colour);
    }
}

// The letters slide along the strip as the player turns; north stands out in red.
void NavigationOverlay::place_compass_points(float heading_deg) {
    GameObject* c = canvas.get();
    if (!c) return;
    static constexpr const char* kLetters[] = {"N", "E", "S", "W"};
    // A single lost letter rebuilds all four, destroying the survivors first so that none shows
    // twice. Past this block the four references are live, which the loop below takes for granted.
    if (points_.size() != 4 || std::any_of(points_.begin(), points_.end(), [](auto& r) { return !r; })) {
        for (Ref<GameObject>& r : points_)
            if (r) engine().destroy(*r);
        points_.clear();
        for (const char* letter : kLetters) {
            GameObject& point = engine().create(std::string("Compass") + letter, c);
            auto& rt = point.add_component<RectTransform>();
            rt.anchor_min = rt.anchor_max = {0.5f, 1.0f};
            rt.size_delta = {48, 48};
            auto& text = point.add_component<Text>();
            text.text = letter;
            text.font_size = 40;
            text.color = letter[0] == 'N' ? Color{1, 0.35f, 0.3f, 1} : Color::white();
            points_.emplace_back(point);
        }
    }
    for (std::size_t i = 0; i < points_.size(); ++i) {
        // Index times 90 is the letter's compass bearing, so kLetters must keep the order N, E, S,
        // W. Facing east, E gives 0 and sits in the middle.
        const float bearing = mathf::delta_angle(heading_deg, 90.0f * static_cast<float>(i));
        const bool shown = std::abs(bearing) <= strip_half_angle;
        points_[i]->set_active(shown);
        if (auto* rt = points_[i]->get_component<RectTransform>(); rt && shown)
            rt->anchored_position = {bearing / strip_half_angle * strip_half_width, kPointsRow};
    }
}

}  // namespace pc
