#include "content/minimap_hud.hpp"

#include "content/city/city_map.hpp"
#include "content/content_data.hpp"
#include "content/ui_builder.hpp"
#include "platform/navigation/minimap.hpp"
#include "platform/scene.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/raw_image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

#include <algorithm>
#include <memory>

namespace pc {
namespace {

constexpr float kMapRange = 240;    // metres from the bike to the rim
constexpr int kMapPixels = 768;     // about 3.4 m a pixel over the generated city, 2.25 MiB
constexpr int kPlacedPixels = 256;  // a city of a few placed blocks
constexpr float kRim = 8;           // the dark frame round the map

}  // namespace

// The city in the theme's HUD tones: the ground the HUD's dark face, blocks and buildings the
// cards', the roads brightening towards the muted text colour by rank.
CityMapLook minimap_look() {
    const ThemeContent& theme = ui::theme();
    auto opaque = [](Color c) { return Color{c.r, c.g, c.b, 1}; };
    auto mix = [](Color a, Color b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
    };
    CityMapLook look;
    look.ground = opaque(theme.style("hud").top);
    look.block = opaque(theme.style("card").bottom);
    look.building = opaque(theme.style("card").top);
    const Color muted = theme.colour("muted");
    look.street = mix(look.building, muted, 0.45f);
    look.avenue = mix(look.building, muted, 0.7f);
    look.ring = opaque(muted);
    return look;
}

std::string_view mission_icon(std::string_view kind) {
    if (kind == "checkpoints") return "flag";
    if (kind == "collect") return "star";
    if (kind == "speed_gate") return "speed";
    if (kind == "follow") return "car";
    if (kind == "ram") return "crash";
    return {};
}

void prepare_minimap(const CityPlan& plan, const CityMapLook& look) {
    (void)city_map(generated_city(plan), plan.half_size, kMapPixels, look);
}

void build_minimap(Scene& s, GameObject& root, NavigationOverlay& nav, const CityContent& city) {
    const ThemeContent& theme = ui::theme();
    const RectTransform* box = root.get_component<RectTransform>();
    const Vec2 size = box ? box->size_delta : Vec2{};
    const float radius = std::max(1.0f, std::min(size.x, size.y) / 2 - kRim);

    GameObject& roads = ui::element(s, root, "MinimapRoads", {}, {2 * radius, 2 * radius});
    auto& picture = roads.add_component<RawImage>();
    picture.round = true;
    picture.raycast_target = false;
    picture.color = {1, 1, 1, 0.92f};
    const float half = city.plan ? city.plan->half_size : city.half_extent.x;
    if (city.plan) {
        picture.texture = city_map(generated_city(*city.plan), half, kMapPixels, minimap_look());
    } else {
        // A city of placed blocks only: its buildings on bare ground, small enough to draw here.
        City placed;
        for (const CityBlock& b : city.buildings)
            placed.buildings.push_back({{b.centre.x - b.size.x / 2, b.centre.z - b.size.z / 2},
                                        {b.centre.x + b.size.x / 2, b.centre.z + b.size.z / 2}});
        picture.texture = std::make_shared<Texture>(
            bake_city_map(placed, std::max(half, 1.0f), kPlacedPixels, minimap_look()));
    }

    // The bike stays in the middle, pointing up the screen as the map turns under it.
    Image& arrow = ui::icon(s, root, "MinimapPlayer", "arrow", {}, 46, theme.colour("text"));
    arrow.raycast_target = false;
    // North rides round the rim, so that the map's turn reads at a glance.
    Text& north = ui::title(s, root, "MinimapNorth", "N", {}, {40, 40}, 34);
    north.color = theme.colour("accent");

    auto& map = root.add_component<Minimap>();
    map.overlay = nav;
    map.map = picture;
    map.north = north.game_object();
    map.world_min = {-half, -half};
    map.world_max = {half, half};
    map.range = kMapRange;
    map.radius_units = radius;
    map.zone_colour = nav.zone_colour;
    map.target_colour = nav.target_colour;
    map.disc_colour = nav.disc_colour;
}

}  // namespace pc
