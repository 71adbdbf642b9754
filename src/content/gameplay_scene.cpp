#include "content/scenes.hpp"

#include "content/city/city_scene.hpp"
#include "content/city/traffic.hpp"
#include "content/content_data.hpp"
#include "content/game_audio.hpp"
#include "content/minimap_hud.hpp"
#include "content/models.hpp"
#include "content/ui_builder.hpp"
#include "content/zone_beacon.hpp"

#include "core/player_settings.hpp"
#include "gameplay/crash_rumble.hpp"
#include "gameplay/engine_sound.hpp"
#include "gameplay/gameplay_manager.hpp"
#include "gameplay/health_manager.hpp"
#include "gameplay/reset_bike_on_falling.hpp"
#include "gameplay/ride_camera_settings.hpp"
#include "gameplay/speedometer.hpp"
#include "gameplay/tilt_steering.hpp"
#include "gameplay/touch_ride_controls.hpp"
#include "gameplay/vehicle_gameplay_handler.hpp"
#include "menu/helmet_chooser.hpp"
#include "missions/ai_reach_checkpoint.hpp"
#include "missions/ai_vehicle_car_handler.hpp"
#include "missions/career_zones.hpp"
#include "missions/checkpoint_handler.hpp"
#include "missions/collectable_handler.hpp"
#include "missions/collectable_item.hpp"
#include "missions/follow_mission_handler.hpp"
#include "missions/mission_2d_arrow_direction.hpp"
#include "missions/mission_manager.hpp"
#include "missions/mission_offer_time.hpp"
#include "missions/mission_selection_handler.hpp"
#include "missions/speed_trap_handler.hpp"
#include "missions/target_distance_handler.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"
#include "platform/control_bindings.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/material.hpp"
#include "platform/navigation/navigation_overlay.hpp"
#include "platform/prefs.hpp"
#include "platform/rigidbody.hpp"
#include "platform/scene.hpp"
#include "platform/timeline_player.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/fade_in.hpp"
#include "platform/ui/focus_scope.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/touch_button.hpp"
#include "platform/vehicles/ai_driver.hpp"
#include "platform/vehicles/car_controller.hpp"
#include "platform/vehicles/follow_camera.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "world/camera_flyover.hpp"
#include "world/circle_flight.hpp"
#include "world/disable_after.hpp"
#include "world/disable_if_far_away.hpp"
#include "world/fade_in_out.hpp"
#include "world/item_activator.hpp"
#include "world/look_at_target.hpp"
#include "world/rotate_heli_wings.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace pc {
namespace {

// How long a popup or the fade stays up before the scene hides it again. A mission's popup
// outlasts the 2 s until its result panel, so fuel never burns in between.
constexpr float kPopupTime = 2.2f;
constexpr float kFadeTime = 1.0f;
constexpr float kNoticeTime = 1.5f;
// The offer's camera flies over a mission's route at this pace, for this long at least and at
// most, and the offer panel comes up just after it has landed.
constexpr float kFlyoverPace = 250;  // m/s
constexpr float kFlyoverShortest = 2.5f, kFlyoverLongest = 5;
constexpr double kOfferPanelAfterFlight = 0.2;
// Street props farther than this from the player are switched off; the city's props go by
// tile, so this reaches a tile's centre from the next tile but one.
constexpr int kPropDistance = 300;
constexpr float kCityDrawDistance = 650;
// A checkpoint's gate is tall enough to be seen over traffic from 150 m.
constexpr float kGateHeight = 14;
constexpr float kVanHealth = 30;

using ui::control;
using ui::decoration;
using ui::element;
using ui::image;
using ui::label;

GameObject& panel(Scene& s, GameObject& parent, std::string name, Color color, bool on = false) {
    GameObject& g = s.create(std::move(name), &parent);
    g.add_component<RectTransform>().stretch();
    g.add_component<Image>().color = color;
    g.set_active(on);
    return g;
}

// A popup of the riding screen: the ride dimmed behind it and a rounded card of `style` in the
// middle, which the popup's texts and controls go on; it fades in as it opens.
GameObject& popup(Scene& s, GameObject& parent, std::string name, Vec2 card_size,
                  std::string_view style = "panel") {
    const ThemeStyle& back = ui::theme().style("backdrop");
    GameObject& p = panel(s, parent, std::move(name), {back.top.r, back.top.g, back.top.b, 0.55f});
    p.get_component<Image>()->shape.bottom_color = Color{back.bottom.r, back.bottom.g, back.bottom.b, 0.8f};
    ui::card(s, p, p.name() + "Card", {}, card_size, style).raycast_target = false;
    p.add_component<CanvasGroup>();
    p.add_component<FadeIn>().seconds = ui::theme().panel_seconds;
    return p;
}

// A button of a popup in the theme's style `look`, with an icon when given.
Button& popup_control(Scene& s, GameObject& parent, std::string name, const std::string& caption, Vec2 pos,
                      const std::string& operation, const char* look, const char* icon = nullptr,
                      std::optional<int> argument = std::nullopt, Vec2 size = {420, 110}) {
    Button& b = control(s, parent, std::move(name), caption, pos, operation, size, argument);
    ui::style(b, look);
    if (icon) ui::add_icon(s, b, icon);
    return b;
}

// Gives a HUD label a rounded, translucent face of its own, drawn under its text.
Text& on_pill(Text& t) {
    Image& face = t.game_object().add_component<Image>();
    ui::shape(face, ui::theme().style("hud"), -1, false);
    face.shape.corner_radius = 28;
    face.raycast_target = false;
    return t;
}

// Shown by the game, hidden again after `seconds` of game time.
void hide_after(GameObject& g, float seconds) {
    g.add_component<DisableAfter>().DisableAfterSeconds = seconds;
}

GameObject& solid(Scene& s, GameObject& parent, std::string name, Vec3 centre, Vec3 size,
                  const MaterialPtr& material) {
    GameObject& g = s.create(std::move(name), &parent);
    g.transform().set_position(centre);
    g.add_component<BoxCollider>().size = size;
    add_visual(s, g, {}, size, material);
    return g;
}

// A trigger volume; a glowing pad on the ground shows where it is, unless it is hidden.
GameObject& trigger(Scene& s, GameObject& parent, std::string name, Vec3 centre, Vec3 size, bool on = true,
                    bool shown = true, float yaw = 0) {
    GameObject& g = s.create(std::move(name), &parent);
    g.transform().set_position(centre);
    g.transform().set_rotation(Quat::euler(0, yaw, 0));
    auto& box = g.add_component<BoxCollider>();
    box.size = size;
    box.set_trigger(true);
    if (shown) add_visual(s, g, {0, 0.05f - centre.y, 0}, {size.x, 0.1f, size.z}, palette().marker, true);
    g.set_active(on);
    return g;
}

// A gate over a trigger: two glowing posts and a bar, across the way it is ridden through.
void add_gate(Scene& s, GameObject& g, Vec3 size, float ground_y) {
    const float mid = kGateHeight / 2 - ground_y;
    for (float side : {-1.0f, 1.0f})
        add_visual(s, g, {side * size.x / 2, mid, 0}, {1.5f, kGateHeight, 1.5f}, palette().marker, true);
    add_visual(s, g, {0, kGateHeight - ground_y, 0}, {size.x, 1.2f, 1.2f}, palette().marker);
}

GameObject& marker(Scene& s, GameObject& parent, std::string name, Vec3 at) {
    GameObject& g = s.create(std::move(name), &parent);
    g.transform().set_position(at);
    return g;
}

// A slab tilted from the ground up to its lip, as thick as the lip is high, so that its
// underside meets the ground there and it looks solid from the side.
void ramp(Scene& s, GameObject& env, std::size_t n, const CityRamp& r) {
    const float rise = std::atan2(r.height, r.length) * kRad2Deg;
    const Quat turn = Quat::euler(-rise, r.yaw, 0);
    const float slope = std::hypot(r.length, r.height);
    const float thick = r.height / std::cos(rise * kDeg2Rad);
    const Vec3 along = Quat::euler(0, r.yaw, 0) * Vec3::forward();
    const Vec3 top_middle =
        Vec3{r.start.x, 0, r.start.y} + along * (r.length / 2) + Vec3::up() * (r.height / 2);
    GameObject& g = solid(s, env, "Ramp" + std::to_string(n), top_middle - turn * Vec3::up() * (thick / 2),
                          {r.width, thick, slope}, palette().wall);
    g.transform().set_rotation(turn);
}

// Returns the activator of the street props, which needs the camera made later.
ItemActivator& build_city(Scene& s, GameObject& env, const CityContent& city) {
    const Palette& look = palette();
    // Street props are only worth drawing near the player: the activator switches them by
    // distance, one per step.
    GameObject& activator_obj = s.create("ItemActivator", &env);
    auto& activator = activator_obj.add_component<ItemActivator>();
    activator.distanceFromPlayer = kPropDistance;
    if (city.plan) {
        build_city_scene(s, env, *city.plan, generated_city(*city.plan), activator);
        GameObject& traffic = s.create("Traffic", &env);
        auto& cars = traffic.add_component<TrafficSystem>();
        cars.city = &generated_city(*city.plan);
        cars.seed = city.plan->seed;
        cars.spawn(s, traffic, city.plan->traffic_cars, {0, 0});
    } else {
        const float w = city.half_extent.x * 2;
        const float half = city.half_extent.x;
        solid(s, env, "Ground", {0, -0.5f, 0}, {w, 1, w}, look.ground);
        for (auto [name, centre, size] : {std::tuple{"WallNorth", Vec3{0, 5, half}, Vec3{w, 10, 1}},
                                          std::tuple{"WallSouth", Vec3{0, 5, -half}, Vec3{w, 10, 1}},
                                          std::tuple{"WallEast", Vec3{half, 5, 0}, Vec3{1, 10, w}},
                                          std::tuple{"WallWest", Vec3{-half, 5, 0}, Vec3{1, 10, w}}})
            solid(s, env, name, centre, size, look.wall);
    }
    for (std::size_t n = 0; n < city.buildings.size(); ++n)
        solid(s, env, "Building" + std::to_string(n), city.buildings[n].centre, city.buildings[n].size,
              look.buildings[n % look.buildings.size()]);
    for (std::size_t n = 0; n < city.ramps.size(); ++n) ramp(s, env, n, city.ramps[n]);
    // Below everything, the canal and the sea beyond the wall included.
    const float below = std::max(2000.0f, 2 * city.half_extent.x + 400);
    GameObject& reset = trigger(s, env, "ResetBikeOnFalling", {0, -40, 0}, {below, 4, below}, true, false);
    reset.add_component<ResetBikeOnFalling>();

    for (const auto& prop : city.props) {
        GameObject& g = s.create(prop.name, &env);
        g.transform().set_position(prop.position + Vec3{0, 0.5f, 0});
        add_visual(s, g, {}, {0.6f, 1, 0.6f}, look.marker, true);
        auto& far = g.add_component<DisableIfFarAway>();
        far.itemActivatorObject = activator_obj;
        far.activationScript = activator;
    }

    GameObject& heli = s.create("Helicopter", &env);
    heli.transform().set_position(city.helicopter);
    add_visual(s, heli, {}, {2.4f, 2.2f, 6}, look.car);
    GameObject& rotor = s.create("HeliWings", &heli);
    rotor.transform().set_local_position({0, 1.4f, 0});
    add_visual(s, rotor, {}, {11, 0.15f, 0.5f}, look.wheel);
    rotor.add_component<RotateHeliWings>().Speed = 720;
    if (city.plan) {
        auto& patrol = heli.add_component<CircleFlight>();
        patrol.centre = city.plan->helicopter_centre;
        patrol.radius = city.plan->helicopter_radius;
    }
    return activator;
}

void build_bikes(Scene& s, VehicleGameplayHandler& vehicles, const std::vector<BikeContent>& bikes,
                 const std::vector<Color>& helmets) {
    // The helmet chosen in the garage: 0 (or a choice no longer offered) the bike's own colour.
    const int helmet = s.engine().has_prefs() ? s.engine().prefs().get_int(HelmetChooser::kKey, 0) : 0;
    std::optional<Color> paint;
    if (helmet > 0 && helmet <= static_cast<int>(helmets.size()))
        paint = helmets[static_cast<std::size_t>(helmet - 1)];
    for (std::size_t i = 0; i < bikes.size(); ++i) {
        const BikeContent& data = bikes[i];
        GameObject& bike = s.create("Vehicle" + std::to_string(i));
        bike.set_tag("Player");
        bike.transform().set_position({0, 0.8f, -30});
        auto& rb = bike.add_component<Rigidbody>();
        rb.collision_detection = CollisionDetection::Continuous;
        // Clear of the road by nearly half a metre, so the body meets the foot of a ramp or
        // a kerb only after the wheels have.
        auto& chassis = bike.add_component<BoxCollider>();
        chassis.center = {0, 0.15f, 0};
        chassis.size = {0.6f, 0.7f, 2.0f};
        auto& controller = bike.add_component<MotorbikeController>();
        controller.tuning = data.tuning;
        GameObject& rider = s.create("Rider" + std::to_string(i), &bike);
        controller.rider = rider;
        rider.transform().set_local_position({0, 1.1f, -0.2f});
        add_bike_model(s, bike, &rider, data.colour, data.model_file, paint);
        auto& engine_note = bike.add_component<AudioSource>();
        engine_note.clip = engine_clip(data.engine);
        engine_note.output = game_audio().sfx_mixer;
        auto& sounds = bike.add_component<EngineSound>();
        sounds.crash = game_audio().crash;
        for (auto [name, clip, ref] : {std::tuple{"Wind", game_audio().wind, &sounds.wind},
                                       std::tuple{"TyreSqueal", game_audio().tyre_squeal, &sounds.tyres}}) {
            auto& src = s.create(name, &bike).add_component<AudioSource>();
            src.clip = clip;
            src.output = game_audio().sfx_mixer;
            *ref = src;
        }
        bike.set_active(false);
        vehicles.Vehicles.push_back({bike, rider});
    }
}

// A mission car's route is drawn on the roads' centre lines; it drives this far right of them,
// in the inner lane of its side, out of the way of the oncoming traffic (m).
constexpr float kKeepRight = 1.75f;

Vec3 right_of(Vec3 from, Vec3 to) {
    const Vec3 d{to.x - from.x, 0, to.z - from.z};
    const float l = d.length();
    return l > 1e-3f ? Vec3{d.z / l, 0, -d.x / l} : Vec3{};
}

// The route moved kKeepRight to the right of its way; at a turn along the bisector of its two
// legs, so that both legs keep the distance.
std::vector<Vec3> kept_right(const std::vector<Vec3>& route, bool loops) {
    const std::size_t n = route.size();
    if (n < 2) return route;
    std::vector<Vec3> out;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 in = i > 0   ? right_of(route[i - 1], route[i])
                        : loops ? right_of(route[n - 1], route[0])
                                : Vec3{};
        const Vec3 on = i + 1 < n ? right_of(route[i], route[i + 1])
                        : loops   ? right_of(route[n - 1], route[0])
                                  : Vec3{};
        Vec3 side = in + on;
        const float l = side.length();
        if (l < 1e-3f) {
            side = in.length() > 0.5f ? in : on;
        } else {
            side = side * (1 / l);
            // Cut the corner no deeper than a right angle would.
            const float cos_half = std::max(0.7f, dot(side, in.length() > 0.5f ? in : on));
            side = side * (1 / cos_half);
        }
        out.push_back(route[i] + side * kKeepRight);
    }
    return out;
}

// An AI car waiting at its start marker; the mission switches it on.
GameObject& ai_car(Scene& s, GameObject& parent, std::string name, const std::vector<Ref<GameObject>>& path,
                   int first_waypoint, bool loop) {
    GameObject& car = s.create(std::move(name), &parent);
    car.add_component<Rigidbody>().collision_detection = CollisionDetection::Continuous;
    car.add_component<BoxCollider>().size = {1.8f, 1.4f, 4.2f};
    add_car_model(s, car);
    add_car_engine_sound(s, car);
    auto& controller = car.add_component<CarController>();
    auto& driver = car.add_component<AiDriver>();
    driver.waypoints = path;
    driver.loop = loop;
    auto& handler = car.add_component<AIVehicleCarHandler>();
    handler.StartWayPoint = first_waypoint;
    handler.carController = controller;
    return car;
}

struct Hud {
    Ref<Text> short_description, timer, cash_won;
    Ref<GameObject> info_panel, too_slow, camera;
    Ref<FollowCamera> follow;
};

float flight_seconds(const std::vector<Vec3>& points) {
    float length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).length();
    return std::clamp(length / kFlyoverPace, kFlyoverShortest, kFlyoverLongest);
}

// Builds each mission of the content, by its kind, under one parent for all missions' objects.
struct MissionBuilder {
    Scene& s;
    GameObject& objects;  // parent of every mission's objects
    GameObject& canvas;
    MissionManager& manager;
    const Hud& hud;
    // The player's chosen speed unit for the texts that name a speed.
    bool miles = s.engine().has_prefs() && PlayerSettings::miles(s.engine().prefs());

    // The common part: the objective root, the preview marker and the offer sequence.
    MissionManager::MissionInfo& add(const MissionContent& data, GameObject*& root) {
        const int index = static_cast<int>(manager.Missions.size());
        const std::string tag = "Mission" + std::to_string(index);
        root = &s.create(tag + "Objects", &objects);
        root->set_active(false);
        GameObject& preview = s.create(tag + "Preview", &objects);
        preview.set_active(false);
        auto& timeline =
            s.create("MissionTimeline" + std::to_string(index), &objects).add_component<TimelinePlayer>();
        timeline.set_enabled(false);
        // The offer flies the camera over the mission's route and back to the zone, then shows
        // the offer; the flight lands early if the preview is switched off.
        GameObject& flight = s.create(tag + "Flyover", &preview);
        flight.set_active(false);
        auto& flyover = flight.add_component<CameraFlyover>();
        flyover.Camera = hud.camera;
        flyover.follow = hud.follow;
        flyover.Points = data.preview;
        flyover.Seconds = data.preview.size() >= 2 ? flight_seconds(data.preview) : 0;
        Ref<GameObject> flight_ref = flight, info = hud.info_panel;
        timeline.add_cue(0, "fly over", [flight_ref] {
            if (flight_ref) flight_ref->set_active(true);
        });
        timeline.add_cue(flyover.Seconds + kOfferPanelAfterFlight, "show offer", [info] {
            if (info) info->set_active(true);
        });
        MissionManager::MissionInfo m;
        m.MissionNumber = index + 1;
        m.MissionTitle = data.title;
        m.MissionShortDiscription = PlayerSettings::in_speed_units(data.short_description, miles);
        m.MissionDescription = PlayerSettings::in_speed_units(data.description, miles);
        m.WinAmount = data.win;
        m.IsTimeLimited = data.time_limit > 0;
        m.MissionTime = data.time_limit;
        // The short description, and a timed mission's countdown, show only while it runs.
        m.EnableObjectsOnMissionStart = {*root, hud.short_description->game_object()};
        if (m.IsTimeLimited) m.EnableObjectsOnMissionStart.push_back(hud.timer->game_object());
        m.EnableMissionObjectsBeforeMissionStart = {preview};
        m.MissionTimeline = timeline;
        // The flight starts where the camera is put at the offer.
        if (!data.preview.empty())
            m.ObjectsToReset.push_back(
                {hud.camera, marker(s, objects, tag + "PreviewStart", data.preview.front())});
        manager.Missions.push_back(std::move(m));
        return manager.Missions.back();
    }

    GameObject& place(GameObject& parent, const MissionObject& o, bool on = true) {
        return trigger(s, parent, o.name, o.position, o.size, on, true, o.yaw);
    }

    std::vector<Ref<GameObject>> route(const MissionContent& data, int index) {
        std::vector<Ref<GameObject>> path;
        const std::vector<Vec3> points = kept_right(data.route, data.route_loops);
        for (std::size_t i = 0; i < points.size(); ++i)
            path.push_back(marker(
                s, objects, "Mission" + std::to_string(index) + "Waypoint" + std::to_string(i), points[i]));
        return path;
    }

    // The chain is replayable: its first checkpoint comes on when the mission starts and the
    // rest go off when it is offered, whatever a win or a time-out left switched on.
    void checkpoints(const MissionContent& data, MissionManager::MissionInfo& m, GameObject& root) {
        std::vector<GameObject*> chain;
        for (const MissionObject* o : data.with_role("checkpoint")) {
            GameObject& g = place(root, *o, chain.empty());
            add_gate(s, g, o->size, o->position.y);
            chain.push_back(&g);
        }
        for (std::size_t i = 0; i < chain.size(); ++i) {
            auto& cp = chain[i]->add_component<CheckpointHandler>();
            if (i + 1 < chain.size())
                cp.NextCheckpoint = *chain[i + 1];
            else
                cp.IsLastCheckpoint = true;
            (i == 0 ? m.EnableObjectsOnMissionStart : m.DisableObjectsInMissions).push_back(*chain[i]);
        }
    }

    void collectables(const MissionContent& data, GameObject& root) {
        auto& group = root.add_component<CollectableHandler>();
        for (const MissionObject* o : data.with_role("parcel")) {
            GameObject& item = place(root, *o);
            item.add_component<CollectableItem>().collectableHandler = group;
            group.Checkpoints.push_back(item);
        }
    }

    void speed_gate(const MissionContent& data, GameObject& root) {
        const MissionObject& o = *data.with_role("gate").front();
        GameObject& gate = place(root, o);
        add_gate(s, gate, o.size, o.position.y);
        auto& trap = gate.add_component<SpeedTrapHandler>();
        // The bike reads its speed in its own units: body m/s times the controller's factor.
        trap.RequiredSpeed =
            static_cast<int>(std::lround(data.required_speed_kmh / 3.6f * MotorbikeController::kSpeedFactor));
        trap.TooSlowPopup = hud.too_slow;
    }

    GameObject& car(const MissionContent& data, MissionManager::MissionInfo& m, GameObject& root, int index) {
        const MissionObject& o = *data.with_role("car").front();
        const MissionObject& start = *data.with_role("car_start").front();
        GameObject& c = ai_car(s, root, o.name, route(data, index), data.route_start, data.route_loops);
        c.transform().set_position(o.position);
        m.ObjectsToReset.push_back({c, marker(s, objects, start.name, start.position)});
        // The city's traffic stops for a mission car as it does for a bike.
        if (GameObject* traffic = s.find("Traffic"))
            if (auto* cars = traffic->get_component<TrafficSystem>()) cars->obstacles.push_back(c);
        return c;
    }

    // A read-out of the mission on the HUD, shown only while it runs.
    GameObject& readout(MissionManager::MissionInfo& m, std::string name, Vec2 at) {
        GameObject& g = element(s, canvas, std::move(name), at, {300, 100});
        g.set_active(false);
        m.EnableObjectsOnMissionStart.push_back(g);
        return g;
    }

    void follow_car(const MissionContent& data, MissionManager::MissionInfo& m, GameObject& root, int index) {
        GameObject& c = car(data, m, root, index);
        c.add_component<AIReachCheckpoint>();
        const MissionObject& line = *data.with_role("finish_line").front();
        GameObject& finish = place(root, line);
        add_gate(s, finish, line.size, line.position.y);
        finish.set_tag("FinishLine");
        const std::string tag = "Mission" + std::to_string(index);
        auto& distance = s.create(tag + "Distance", &root).add_component<TargetDistanceHandler>();
        distance.SafeDistance = data.safe_distance;
        distance.Target = c;
        GameObject& hud_obj = readout(m, tag + "DistanceHud", {0, 165});
        distance.DistanceText = label(s, hud_obj, "DistanceText", "", {0, 20}, {300, 60}, 36);
        distance.DistaceImage =
            decoration(s, hud_obj, "DistaceImage", {0.2f, 0.9f, 0.3f, 1}, {0, -20}, {300, 20});
        distance.DistaceImage->fill_method = FillMethod::Horizontal;
    }

    void wreck_van(const MissionContent& data, MissionManager::MissionInfo& m, GameObject& root, int index) {
        GameObject& van = car(data, m, root, index);
        auto& health = van.add_component<HealthManager>();
        // A few solid rams wreck it: each takes half the blow's closing speed off.
        health.MaxHealth = kVanHealth;
        GameObject& bar = readout(m, "Mission" + std::to_string(index) + "HealthHud", {0, 165});
        health.HealthBar = decoration(s, bar, "HealthBar", {0.9f, 0.2f, 0.15f, 1}, {0, -20}, {300, 20});
        health.HealthBar->fill_method = FillMethod::Horizontal;
        health.HealthPercentageText = label(s, bar, "HealthPercentageText", "", {0, 20}, {300, 60}, 36);
        auto& finish = root.add_component<FollowMissionHandler>();
        Ref<FollowMissionHandler> f = finish;
        health.OnDeath.add("FollowMissionHandler.MissionComplete", [f] {
            if (f) f->MissionComplete();
        });
    }

    void build(const MissionContent& data) {
        const int index = static_cast<int>(manager.Missions.size());
        GameObject* root = nullptr;
        auto& m = add(data, root);
        if (data.kind == "checkpoints")
            checkpoints(data, m, *root);
        else if (data.kind == "collect")
            collectables(data, *root);
        else if (data.kind == "speed_gate")
            speed_gate(data, *root);
        else if (data.kind == "follow")
            follow_car(data, m, *root, index);
        else if (data.kind == "ram")
            wreck_van(data, m, *root, index);
        m.FollowTarget = s.find(data.follow);
    }
};

// Where each mission is offered: a pad with a sign that turns to face the player's camera.
void build_zones(Scene& s, GameObject& container, const GameContent& content, const Ref<GameObject>& camera) {
    const std::vector<MissionContent>& missions = content.missions;
    auto& career = container.add_component<CareerZones>();
    ZoneBeacons beacons(s, ui::theme().style("confirm").top, camera);
    for (std::size_t i = 0; i < missions.size(); ++i) {
        GameObject& zone = trigger(s, container, "MissionZone" + std::to_string(i), missions[i].zone_position,
                                   missions[i].zone_size, true, false);
        zone.add_component<MissionSelectionHandler>().LevelNumber = static_cast<int>(i);
        const auto tier = static_cast<std::size_t>(missions[i].tier);
        career.Zones.push_back({zone, tier < content.tiers.size() ? content.tiers[tier].level : 1});
        auto& mark = zone.add_component<NavigationMarker>();
        mark.kind = NavigationMarker::Kind::Zone;
        mark.icon = mission_icon(missions[i].kind);
        beacons.add(zone, -missions[i].zone_position.y, mark.icon);
    }
}

// The thumb pads of a touch screen, over the riding HUD `hud` and under every panel.
void build_touch_controls(Scene& s, GameObject& canvas, GameObject& hud) {
    GameObject& root = s.create("TouchControls", &canvas);
    root.add_component<RectTransform>().stretch();
    auto& controls = root.add_component<TouchRideControls>();
    controls.Hud = hud;
    GameObject& pads = s.create("TouchPads", &root);
    pads.add_component<RectTransform>().stretch();
    pads.set_active(false);
    controls.Pads = pads;
    for (std::size_t i = 0; i < TouchRideControls::kPlacements.size(); ++i) {
        const auto& p = TouchRideControls::kPlacements[i];
        Image& pad = image(s, pads, std::string(p.name), TouchRideControls::kIdle, {}, {100, 100});
        pad.game_object().add_component<TouchButton>().key = ControlBindings::touch_key(p.action);
        Text& caption = label(s, pad.game_object(), "Caption", ui_text(p.caption), {}, {100, 100},
                              TouchRideControls::kCaptionSize);
        auto& box = *caption.game_object().get_component<RectTransform>();
        box.stretch();
        box.size_delta = {-12, -12};  // off the pad's edges
        caption.best_fit = true;
        caption.min_font_size = TouchRideControls::kMinCaptionSize;
        controls.PadImages[i] = pad;
    }
}

}  // namespace

// The dial at the bottom of the screen: speed, gear and a rev bar.
void build_speedometer(Scene& s, GameObject& controls) {
    // High enough to stay on screen where a wide display crops the canvas top and bottom.
    const ThemeContent& theme = ui::theme();
    GameObject& dial = element(s, controls, "Speedometer", {0, -320}, {340, 170});
    ui::shape(dial.add_component<Image>(), theme.style("hud"), -1, false);
    auto& meter = dial.add_component<Speedometer>();
    meter.SpeedText = ui::title(s, dial, "SpeedText", "0", {-40, 20}, {220, 100}, 96);
    meter.UnitText = label(s, dial, "SpeedUnitText", ui_text("kmh"), {-40, -45}, {220, 40}, 28);
    meter.UnitText->color = theme.colour("muted");
    meter.KmhCaption = ui_text("kmh");
    meter.MphCaption = ui_text("mph");
    meter.GearText = ui::title(s, dial, "GearText", "N", {115, 20}, {90, 100}, 72);
    meter.GearText->color = theme.colour("accent");
    image(s, dial, "RevTrack", theme.colour("track"), {0, -72}, {300, 12}).shape.corner_radius = 6;
    meter.RevBar = image(s, dial, "RevBar", {1, 0.35f, 0.1f, 1}, {0, -72}, {300, 12});
    meter.RevBar->shape.corner_radius = 6;
    meter.RevBar->fill_method = FillMethod::Horizontal;
}

void build_gameplay_scene(Scene& s) {
    const GameContent& content = game_content();
    GameObject& env = s.create("Envirnment");
    env.set_active(false);
    ItemActivator& props = build_city(s, env, content.city);

    add_sun_and_sky(s);

    GameObject& cam = s.create("Main Camera");
    cam.set_tag("MainCamera");
    // Beyond a few blocks the city is haze: drawing the whole of it to the horizon would cost
    // more than the rest of the frame. The quality levels shorten this again.
    cam.add_component<Camera>().far_clip = kCityDrawDistance;
    auto& follow = cam.add_component<FollowCamera>();
    cam.add_component<RideCameraSettings>();
    GameObject& pointer = s.create("CameraPosition", &cam);
    // The camera rides with whichever bike is chosen, so props are switched by its distance.
    props.player = cam;

    GameObject& vehicles_obj = s.create("VehicleGameplayHandler");
    auto& vehicles = vehicles_obj.add_component<VehicleGameplayHandler>();
    vehicles_obj.add_component<CrashRumble>();
    vehicles_obj.add_component<TiltSteering>();
    vehicles.bikeCamera = follow;
    build_bikes(s, vehicles, content.bikes, content.helmets);
    if (GameObject* traffic = s.find("Traffic")) {
        auto* cars = traffic->get_component<TrafficSystem>();
        cars->player = cam;
        for (const auto& v : vehicles.Vehicles) cars->obstacles.push_back(v.VehicleModel);
    }

    GameObject& canvas = s.create("Canvas");
    canvas.add_component<Canvas>();
    canvas.add_component<RectTransform>().stretch();

    auto& nav = s.create("NavigationOverlay").add_component<NavigationOverlay>();
    GameObject& nav_canvas = element(s, canvas, "NavigationCanvas", {0, 480}, {1000, 80});
    nav_canvas.set_active(false);
    nav.canvas = nav_canvas;
    nav.target_colour = ui::theme().colour("accent");
    // Where a mission is offered wears the colour of accepting one, which stands out against sky,
    // asphalt and the HUD's dark faces alike.
    nav.zone_colour = ui::theme().style("confirm").top;
    nav.disc_colour = ui::theme().style("hud").top;
    nav.strip_half_width = 370;  // the marks' ends stay clear of the fuel bar and the cash

    auto& gm = s.create("GameplayManager").add_component<GameplayManager>();
    gm.Envirnment = env;
    gm.bikeCamera = follow;

    GameObject& controls = element(s, canvas, "GameControls", {}, {1920, 1080});
    gm.GameControls = controls;
    const ThemeContent& theme = ui::theme();
    // The top row: fuel on the left, cash and pause on the right.
    // The pause sign is the icon; the caption is left empty.
    Button& pause = control(s, controls, "PauseResumeGame_Pause", "", {860, 440},
                            "GameplayManager.PauseResumeGame", {120, 120}, 1);
    ui::style(pause, "secondary");
    ui::add_icon(s, pause, "pause");
    Image& fuel_back = ui::card(s, controls, "FuelBarBack", {-680, 440}, {540, 76}, "hud");
    fuel_back.raycast_target = false;
    fuel_back.shape.corner_radius = 38;
    fuel_back.shape.shadow = 0;
    ui::icon(s, fuel_back.game_object(), "FuelIcon", "fuel", {-232, 0}, 52, theme.colour("fuel"));
    image(s, controls, "FuelBarTrack", theme.colour("track"), {-720, 440}, {340, 28}).shape.corner_radius =
        14;
    gm.FuelImageFillBar =
        decoration(s, controls, "FuelImageFillBar", theme.colour("fuel"), {-720, 440}, {340, 28});
    gm.FuelImageFillBar->shape.corner_radius = 14;
    gm.FuelImageFillBar->shape.bottom_color = theme.style("primary").bottom;
    gm.FuelImageFillBar->fill_method = FillMethod::Horizontal;
    gm.FuelRemainingTextPercentage =
        ui::title(s, controls, "FuelRemainingTextPercentage", "100%", {-485, 440}, {110, 60}, 40);
    build_speedometer(s, controls);
    build_minimap(s, controls, nav, content.city);
    build_touch_controls(s, canvas, controls);
    GameObject& double_panel = element(s, controls, "doublePanel", {-700, 380}, {400, 40});
    double_panel.set_active(false);
    gm.doublePanel = double_panel;
    gm.DoubleFuelImageFillBar =
        decoration(s, double_panel, "DoubleFuelImageFillBar", {0.3f, 0.8f, 1, 1}, {}, {400, 40});
    gm.DoubleFuelImageFillBar->shape.corner_radius = 14;
    gm.DoubleFuelImageFillBar->fill_method = FillMethod::Horizontal;
    GameObject& percentage = element(s, controls, "PercentageGroup", {-430, 380}, {140, 60});
    percentage.set_active(false);
    gm.PercentageGroup = percentage;
    gm.DoubleFuelRemainingTextPercentage =
        ui::title(s, percentage, "DoubleFuelRemainingTextPercentage", "", {}, {140, 60}, 40);
    Button& double_fuel = control(s, controls, "DoubleRewardButton", ui_text("double_fuel"), {-700, 300},
                                  "GameplayManager.WatchDOubleFuelAd", {300, 90});
    ui::style(double_fuel, "reward");
    gm.DoubleRewardButton = double_fuel.game_object();
    Image& video = ui::add_icon(s, double_fuel, "video");
    video.game_object().set_name("WatchVideoImage");
    gm.WatchVideoImage = video.game_object();
    Image& cash_back = ui::card(s, controls, "CashPill", {640, 440}, {300, 76}, "hud");
    cash_back.raycast_target = false;
    cash_back.shape.corner_radius = 38;
    cash_back.shape.shadow = 0;
    ui::icon(s, cash_back.game_object(), "CashIcon", "cash", {-112, 0}, 56, theme.colour("cash"));
    Text& cash = ui::title(s, controls, "CashText0", "0", {670, 440}, {220, 60}, 44);
    cash.color = theme.colour("cash");
    gm.CashText.push_back(cash);

    // Top centre, none overlapping: the compass box with its distance under it, the countdown to
    // its right, then the short description and a mission's read-out below.
    GameObject& arrow_obj = element(s, canvas, "Mission2DArrowDirection", {0, 372}, {108, 108});
    auto& compass = arrow_obj.add_component<Image>();
    ui::shape(compass, theme.style("hud"), 54, false);
    compass.raycast_target = false;
    auto& arrow = arrow_obj.add_component<Mission2DArrowDirection>();
    arrow.CameraPosition = pointer;
    arrow.Overlay = nav;
    Image& needle = decoration(s, arrow_obj, "Arrow", theme.colour("accent"), {}, {76, 76});
    needle.icon = "arrow";
    arrow.Arrow = needle.game_object();
    arrow.distance = on_pill(ui::title(s, arrow_obj, "distance", "", {0, -78}, {200, 46}, 34));

    Hud hud;
    hud.short_description = on_pill(label(s, canvas, "MissionShortDiscription", "", {0, 240}, {900, 60}, 34));
    hud.short_description->best_fit = true;
    hud.short_description->min_font_size = 24;
    hud.short_description->game_object().set_active(false);
    hud.timer = on_pill(ui::title(s, canvas, "TimmerText", "", {260, 376}, {200, 70}, 52));
    hud.timer->game_object().set_active(false);
    Text& slow = ui::title(s, canvas, "TooSlowPopup", ui_text("too_slow"), {0, 120}, {600, 90}, 60);
    ui::shape(slow.game_object().add_component<Image>(), theme.style("danger"), -1, true);
    slow.game_object().get_component<Image>()->raycast_target = false;
    slow.color = theme.style("danger").text;
    GameObject& too_slow = slow.game_object();
    too_slow.set_active(false);
    hide_after(too_slow, kNoticeTime);
    hud.too_slow = too_slow;
    hud.camera = cam;
    hud.follow = follow;

    // The offer: title, what to do, then the reward and the time limit, each with its icon.
    GameObject& info = popup(s, canvas, "MissionInfoPanel", {1320, 760});
    gm.MissionInfoPanel = info;
    hud.info_panel = info;
    auto& mm = s.create("MissionManager").add_component<MissionManager>();
    mm.MissionTitleText = ui::title(s, info, "MissionTitleText", "", {0, 280}, {1200, 100}, theme.title_size);
    mm.MissionTitleText->color = theme.colour("accent");
    mm.MissionDescriptionText = label(s, info, "MissionDescriptionText", "", {0, 110}, {1160, 200}, 36);
    for (auto [name, icon, x] :
         {std::tuple{"WinAmountPill", "cash", -230.0f}, std::tuple{"TimePill", "clock", 230.0f}}) {
        Image& pill = ui::card(s, info, name, {x, -80}, {380, 100}, "hud");
        pill.raycast_target = false;
        pill.shape.corner_radius = 50;
        pill.shape.shadow = 0;
        ui::icon(s, pill.game_object(), std::string(name) + "Icon", icon, {-135, 0}, 64,
                 std::string_view(icon) == "cash" ? theme.colour("cash") : theme.colour("text"));
    }
    mm.WinAmountText = ui::title(s, info, "WinAmountText", "", {-200, -80}, {260, 80}, 56);
    mm.WinAmountText->color = theme.colour("cash");
    auto& time = info.add_component<MissionOfferTime>();
    time.manager = mm;
    time.TimeText = ui::title(s, info, "MissionTimeText", "", {260, -80}, {260, 80}, 56);
    popup_control(s, info, "AcceptMission", ui_text("accept"), {240, -290}, "MissionManager.AcceptMission",
                  "confirm");
    popup_control(s, info, "DeclineMission", ui_text("decline"), {-240, -290},
                  "MissionManager.DeclineMission", "secondary", "back");
    mm.MissionShortDiscription = hud.short_description;
    mm.TimmerText = hud.timer;
    mm.MissionInfoPanel = info;

    // The results: a trophy and three stars over the cash won, or the way back in.
    GameObject& complete = popup(s, canvas, "MissionCompletePanel", {1000, 800});
    gm.MissionCompletePanel = complete;
    ui::icon(s, complete, "TrophyIcon", "trophy", {0, 290}, 130, theme.colour("accent"));
    for (int i = 0; i < 3; ++i)
        ui::icon(s, complete, "Star" + std::to_string(i), "star",
                 {static_cast<float>(i - 1) * 110, i == 1 ? 180.0f : 165.0f}, i == 1 ? 96 : 80,
                 theme.colour("cash"));
    ui::title(s, complete, "Title", ui_text("mission_complete"), {0, 60}, {900, 100}, theme.title_size);
    ui::icon(s, complete, "CashWonIcon", "cash", {-100, -50}, 72, theme.colour("cash"));
    mm.CashWonText = ui::title(s, complete, "CashWonText", "", {40, -50}, {300, 90}, 72);
    mm.CashWonText->color = theme.colour("cash");
    // The purse after the win, smaller and with its own coin.
    ui::icon(s, complete, "CashTotalIcon", "cash", {-40, -140}, 40, theme.colour("cash"));
    Text& total = label(s, complete, "CashText1", "0", {30, -140}, {180, 60}, theme.body_size);
    total.color = theme.colour("muted");
    gm.CashText.push_back(total);
    popup_control(s, complete, "Continue", ui_text("continue"), {0, -290}, "GameplayManager.Continue",
                  "primary");
    GameObject& failed = popup(s, canvas, "MissionFailedPanel", {1000, 700});
    gm.MissionFailedPanel = failed;
    ui::title(s, failed, "Title", ui_text("mission_failed"), {0, 230}, {900, 100}, theme.title_size).color =
        theme.colour("health");
    popup_control(s, failed, "Continue_Failed", ui_text("continue"), {0, 0}, "GameplayManager.Continue",
                  "primary");
    popup_control(s, failed, "RestartGame_Failed", ui_text("restart"), {0, -160},
                  "GameplayManager.RestartGame", "secondary");

    GameObject& paused = popup(s, canvas, "GamePausedPanel", {720, 900});
    gm.GamePausedPanel = paused;
    ui::icon(s, paused, "PausedIcon", "pause", {-150, 355}, 72, theme.colour("accent"));
    ui::title(s, paused, "Title", ui_text("paused"), {30, 355}, {400, 100}, theme.title_size);
    popup_control(s, paused, "PauseResumeGame_Resume", ui_text("resume"), {0, 215},
                  "GameplayManager.PauseResumeGame", "primary", "next", 0, {480, 120});
    popup_control(s, paused, "RestartGame", ui_text("restart"), {0, 75}, "GameplayManager.RestartGame",
                  "secondary", nullptr, std::nullopt, {480, 110});
    popup_control(s, paused, "GoToMainMenu", ui_text("menu"), {0, -60}, "GameplayManager.GoToMainMenu",
                  "secondary", "back", std::nullopt, {480, 110});
    popup_control(s, paused, "GoToGarage", ui_text("garage"), {0, -195}, "GameplayManager.GoToGarage",
                  "secondary", "speed", std::nullopt, {480, 110});
    popup_control(s, paused, "RateUs", ui_text("rate_us"), {0, -330}, "GameplayManager.RateUs", "secondary",
                  "star", std::nullopt, {480, 110});

    GameObject& fuel = popup(s, canvas, "FuelPanel", {900, 640});
    gm.FuelPanel = fuel;
    ui::icon(s, fuel, "FuelPanelIcon", "fuel", {0, 170}, 140, theme.colour("fuel"));
    ui::title(s, fuel, "Title", ui_text("out_of_fuel"), {0, 30}, {800, 100}, theme.title_size);
    popup_control(s, fuel, "FuelRefilledContinue", ui_text("refill"), {0, -170},
                  "GameplayManager.FuelRefilledContinue", "reward", "video", std::nullopt, {460, 120});

    for (auto [field, text] : {std::pair{&gm.MissionCompletePopup, ui_text("mission_complete_popup")},
                               std::pair{&gm.MissionFailedPopup, ui_text("mission_failed_popup")}}) {
        GameObject& popup = on_pill(ui::title(s, canvas,
                                              field == &gm.MissionCompletePopup ? "MissionCompletePopup"
                                                                                : "MissionFailedPopup",
                                              text, {0, 0}, {1000, 140}, theme.display_size))
                                .game_object();
        popup.get_component<Text>()->color =
            field == &gm.MissionCompletePopup ? theme.colour("cash") : theme.colour("health");
        popup.set_active(false);
        hide_after(popup, kPopupTime);
        *field = popup;
    }
    GameObject& fade = panel(s, canvas, "FadeInScreen", Color::black());
    fade.add_component<CanvasGroup>();
    auto& fading = fade.add_component<FadeInOut>();
    fading.FadeInSeconds = fading.FadeOutSeconds = kFadeTime * 0.4f;
    fading.LengthSeconds = kFadeTime;
    hide_after(fade, kFadeTime);
    gm.FadeInScreen = fade;
    // The keys and the pad move the focus only on these, never on the riding screen.
    for (GameObject* p : {&info, &complete, &failed, &paused, &fuel}) p->add_component<FocusScope>();
    GameObject& loading = ui::backdrop(s, canvas, "LoadingScreen");
    loading.set_active(false);
    ui::title(s, loading, "Caption", ui_text("loading_caption"), {}, {600, 100}, theme.title_size);
    gm.LoadingScreen = loading;

    GameObject& container = s.create("MissionsContainer");
    container.set_active(false);
    mm.MissionsContainer = container;
    build_zones(s, container, content, hud.camera);
    GameObject& objects = s.create("MissionObjects");
    MissionBuilder missions{s, objects, canvas, mm, hud};
    for (const MissionContent& m : content.missions) missions.build(m);
    if (!content.complete()) {
        // The game runs on with what was sound, and says so.
        GameObject& notice =
            label(s, canvas, "ContentMissingText", "CONTENT MISSING", {0, -470}, {900, 70}, 34).game_object();
        notice.get_component<Text>()->color = {1, 0.4f, 0.3f, 1};
    }
}

}  // namespace pc
