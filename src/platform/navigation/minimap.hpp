#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/navigation/navigation_overlay.hpp"

#include <optional>
#include <vector>

namespace pc {

class RawImage;

// A round map of the ground round the player, turned so that the way the player faces is up:
// the picture a rider matches against the road ahead without turning it in their head (the
// compass strip above keeps north). `map` shows a picture of the whole ground seen from above,
// north (+z) up, spanning `world_min`..`world_max` on x/z; the map moves and turns that picture
// under a fixed player mark. The overlay's markers show on it as icons, children of `map`'s
// object.
class Minimap final : public Component {
public:
    // Measured from; none: the overlay's player.
    Ref<GameObject> player;
    Ref<NavigationOverlay> overlay;
    Ref<RawImage> map;
    // Kept on the rim towards north (a letter), as the map turns.
    Ref<GameObject> north;
    Vec2 world_min{-1000, -1000}, world_max{1000, 1000};
    float range = 220;         // metres from the player to the map's rim
    float radius_units = 140;  // the map's radius on the canvas
    float icon_size = 44;      // canvas units
    Color zone_colour{0.3f, 0.8f, 1, 1};
    Color target_colour{1, 0.8f, 0.1f, 1};
    Color disc_colour{0.04f, 0.07f, 0.13f, 0.85f};

    // Where a point `offset` metres from the player (x east, y north) shows, in canvas units from
    // the map's middle (x right, y up), for a player heading `heading_deg` (0 north, 90 east).
    [[nodiscard]] static Vec2 project(Vec2 offset, float heading_deg, float metres_per_unit);
    // A mark at `p` on a map of `radius`: as it is inside, none beyond the rim, or on the rim
    // towards it when `pinned` (the current target, whose way matters at any distance).
    [[nodiscard]] static std::optional<Vec2> fit(Vec2 p, float radius, bool pinned);

    struct Mark {
        Ref<GameObject> object;
        Vec2 at;  // canvas units from the map's middle
        bool target = false;
    };
    [[nodiscard]] const std::vector<Mark>& marks() const { return marks_; }

private:
    void update() override;
    void place_icons();

    std::vector<Mark> marks_;
    std::vector<Ref<GameObject>> icons_;
};

}  // namespace pc
