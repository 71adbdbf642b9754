#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

#include <string>
#include <vector>

namespace pc {

// Marks an object the navigation overlay shows: a place of interest or the current goal.
class NavigationMarker final : public Component {
public:
    enum class Kind { Zone, Target };
    Kind kind = Kind::Zone;
    // A picture of the renderer's icon set ("star") shown for the marker; none: a plain dot.
    std::string icon;
};

// A compass strip across the top of the screen: the four points of the compass (north is +z)
// and where each marker lies, left or right of the player's heading and how far. `player` is what it measures
// from, `canvas` the UI object that shows it; the game activates the canvas when play starts.
class NavigationOverlay final : public Component {
public:
    struct Blip {
        Ref<GameObject> object;
        NavigationMarker::Kind kind = NavigationMarker::Kind::Zone;
        float bearing = 0;   // degrees, -180..180, positive to the right of the heading
        float distance = 0;  // metres on the ground plane
        bool on_strip = false;
    };

    Ref<GameObject> player;
    Ref<GameObject> canvas;
    // Shown as a Target whether or not it carries a marker.
    Ref<GameObject> target;
    float range = 600;  // metres; farther markers are left off (never the target)
    float strip_half_angle = 90;
    float strip_half_width = 400;  // canvas units
    // The blips are round, with a dark rim or on a dark disc, so that they read against sky and
    // walls alike.
    Color zone_colour{0.3f, 0.8f, 1, 1};
    Color target_colour{1, 0.8f, 0.1f, 1};
    Color disc_colour{0.04f, 0.07f, 0.13f, 0.85f};

    [[nodiscard]] const std::vector<Blip>& blips() const { return blips_; }

private:
    void update() override;

    void refresh_markers();
    void place_icons();
    void place_compass_points(float heading_deg);

    std::vector<Ref<NavigationMarker>> markers_;
    std::vector<Blip> blips_;
    std::vector<Ref<GameObject>> icons_;
    std::vector<Ref<GameObject>> points_;  // N, E, S, W
    double next_scan_ = 0;
};

}  // namespace pc
