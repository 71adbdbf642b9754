#pragma once

#include "content/city/city_plan.hpp"
#include "platform/math.hpp"
#include "platform/vehicles/motorbike_tuning.hpp"

#include <array>
#include <compare>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The game's authored content, read from a content folder (assets/content/ by default). Each
// file has one schema, described in assets/README.md; the loader checks every file and the
// rules between them, and keeps what is sound when a file is not.

// How a bike's engine sounds at idle revs: its firing note and how much of each timbre is
// in it (a buzzing saw, a hollow square, a sine an octave below for weight).
struct EngineVoice {
    float note_hz = 44;
    float saw = 0.4f, square = 0.15f, sub = 0.25f;
    auto operator<=>(const EngineVoice&) const = default;
};

struct BikeContent {
    std::string name;
    std::string bike_class;
    MotorbikeTuning tuning;  // how it rides; its name is the bike's
    int price = 0;
    bool owned = false;                // owned from the start (the first bike must be)
    int unlock_videos = 0;             // 0: bought with cash only
    std::string model;                 // "motorbike" (the plain built-in shape) or a model file under assets/
    std::filesystem::path model_file;  // that file, found; empty for the built-in shape
    Color colour;
    EngineVoice engine;
};

// A named object a mission places in the city.
struct MissionObject {
    std::string name;
    std::string role;  // what the mission's kind does with it
    Vec3 position;
    float yaw = 0;  // degrees about the up axis; 0 faces +z
    Vec3 size{1, 1, 1};
};

struct MissionContent {
    std::string kind;  // checkpoints, collect, speed_gate, follow, ram
    std::string title, short_description, description;
    int win = 0;
    float time_limit = 0;  // seconds; 0: no limit
    Vec3 zone_position, zone_size;
    std::vector<MissionObject> objects;
    std::vector<Vec3> route;  // the AI car's waypoints
    int route_start = 0;      // the waypoint the car heads for first
    bool route_loops = false;
    std::string follow;            // the object the arrow points at first
    float required_speed_kmh = 0;  // speed_gate
    float safe_distance = 0;       // follow
    int tier = 0;                  // the career tier that offers it
    std::vector<Vec3> preview;     // the points the offer's camera flies over, zone to zone

    [[nodiscard]] const MissionObject* object(const std::string& name) const;
    [[nodiscard]] std::vector<const MissionObject*> with_role(const std::string& role) const;
};

// A step of the career: its missions are offered from this profile level on.
struct CareerTier {
    std::string name;
    int level = 1;
};

struct RewardDay {
    int amount = 0;
    Color icon;
};

struct ShopItem {
    std::string name;       // the button's object name
    std::string operation;  // the registered "Component.Operation" the button calls
    std::string label;      // price label shown on the button
    Vec2 position;
};

struct CityBlock {
    Vec3 centre, size;
};

// A ramp to jump from: rising from `start` (on the ground) along `yaw` degrees (0 faces +z)
// to `height` metres at `length` metres on, `width` wide.
struct CityRamp {
    Vec2 start;
    float yaw = 0, length = 10, width = 6, height = 2;
};

struct CityContent {
    Vec2 half_extent;  // the city spans ±half_extent on x and z
    std::vector<CityBlock> buildings;
    struct Prop {
        std::string name;
        Vec3 position;
    };
    std::vector<Prop> props;  // street props, switched on near the player
    std::vector<CityRamp> ramps;
    Vec3 helicopter{0, 60, 0};
    // The generated city's plan (city/districts.json beside the content folder); without one
    // the city is only what city.json places.
    std::optional<CityPlan> plan;
};

// A control's or a panel's look: its face from the top edge to the bottom one, and the colour
// of the text on it.
struct ThemeStyle {
    Color top, bottom, text;
};

// The UI's look (theme.json): the styles of panels and controls, corner radius, shadow, type
// scale and motion, and the tips the loading screen shows.
struct ThemeContent {
    std::map<std::string, ThemeStyle, std::less<>> styles;
    std::map<std::string, Color, std::less<>> colours;  // named colours of labels and bars
    float corner_radius = 24;                           // canvas units; small controls take half
    float shadow_blur = 28;
    Vec2 shadow_offset{0, -10};
    float shadow_opacity = 0.5f;
    float outline = 2;
    // The type scale, in canvas units of a 1080-unit-high screen.
    float display_size = 110, title_size = 64, heading_size = 44, body_size = 34, caption_size = 28;
    float press_seconds = 0.1f, panel_seconds = 0.2f;
    float hover_scale = 1.05f, press_scale = 0.94f;
    std::vector<std::string> tips;

    // The style of that name; a plain grey one when the theme lacks it (the fault was logged).
    [[nodiscard]] const ThemeStyle& style(std::string_view name) const;
    // The colour of that name; white when the theme lacks it.
    [[nodiscard]] Color colour(std::string_view name) const;
    // A layout's colour: a colour's name, a style's part ("primary.bottom") or "#rrggbb[aa]".
    [[nodiscard]] Color resolve(std::string_view name) const;
};

// A colour of a layout: a theme colour by name, a part of a theme style ("primary.bottom",
// "danger.text"), "#rrggbb[aa]", or given as [r, g, b(, a)].
struct LayoutColour {
    std::string name;
    std::optional<Color> value;
    [[nodiscard]] bool given() const { return value || !name.empty(); }
};

// A control or an element of a screen's authored layout (menu_layout.json, hud_layout.json);
// the layout builder makes it, and the scene's wiring finds it by its name.
struct LayoutNode {
    std::string name;
    std::string kind;  // group, label, title, image, card, icon, button
    Vec2 at, size;
    std::string anchor = "centre";  // the corner or edge of the parent it is placed from
    std::string text;               // a caption key of texts.json
    std::string value;              // a literal first reading ("0", "100%")
    std::string font;               // a size of the theme's type scale; else font_size
    float font_size = 0, font_scale = 1;
    std::string align;    // left, centre, right
    float shrink_to = 0;  // long texts shrink down to this size; 0: they do not
    LayoutColour colour, bottom_colour;
    std::string style;  // the face of a card or a button, or a label's own face
    std::string icon;
    std::optional<float> radius;
    bool shadow = true;
    bool pass = false;  // lets the pointer through (images and cards block it unless told)
    bool fill = false;  // a bar filled from the left
    bool active = true;
    std::string bind;  // a button's registered "Component.Operation"
    std::optional<int> argument;
    std::vector<LayoutNode> children;
};

// The screens of a layout file: the controls under each object the scene's builder makes,
// by that object's name, in drawing order.
struct LayoutContent {
    std::map<std::string, std::vector<LayoutNode>, std::less<>> screens;
    // How opaque a screen's backdrop is at its top and at its bottom (0..1), for the screens
    // that say; the others are opaque.
    std::map<std::string, std::array<float, 2>, std::less<>> backdrops;
};

struct GameContent {
    std::filesystem::path folder;
    std::vector<BikeContent> bikes;
    std::vector<Color> helmets;  // the helmet paints the garage offers besides each bike's own
    std::vector<MissionContent> missions;
    std::vector<CareerTier> tiers;  // in order, each at a level no lower than the one before
    int wins_per_level = 10;        // missions won that make one profile level
    std::vector<RewardDay> reward_days;
    float reward_wait_hours = 24;
    std::vector<ShopItem> shop;
    CityContent city;
    std::map<std::string, std::string, std::less<>> texts;  // the UI's own captions by key
    ThemeContent theme;
    LayoutContent menu_layout, hud_layout;
    // One line per fault found: "file: JSON path: what was expected".
    std::vector<std::string> errors;

    [[nodiscard]] bool complete() const { return errors.empty(); }
};

// Reads and checks every file of `folder`. Never throws: faults go to `errors`, and the parts
// that were sound are kept.
[[nodiscard]] GameContent load_content(const std::filesystem::path& folder);

// The folder shipped with the game.
[[nodiscard]] std::filesystem::path default_content_folder();

// The content the scenes are built from: loaded from the default folder on first use unless
// one was set.
[[nodiscard]] const GameContent& game_content();
// Starts reading `folder` on a worker, so that the first game_content() finds it read, or waits
// only for the rest; nothing when content is already there or being read.
void read_game_content_ahead(const std::filesystem::path& folder);
void set_game_content(GameContent content);

// The caption `key` of the current content's texts.json; "[key]" when it is missing, so a gap
// shows on screen instead of a blank control.
[[nodiscard]] std::string ui_text(std::string_view key);

}  // namespace pc
