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
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/fade.hpp"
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

using ui::decoration;
using ui::element;
using ui::image;
using ui::label;

// Shown by the game, hidden again after `seconds` of game time.
void hide_after(GameObject& g, float seconds) {
    g.add_component<DisableAfter>().DisableAfterSeconds = seconds;
}

GameObject& solid(Scene& s, GameObject& parent, std::string name, Vec3 centre, Vec3 size,
                  const MaterialPtr& material) {
    // The size goes to both the collider and the visual, so what is seen and what is hit stay the
    // same box, centred on the object's position.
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
    // The visual's offset is relative to the trigger's centre, so the centre's height is taken off
    // again. With the centre at y = 3 the offset is -2.95, which puts the 0.1 thick pad from 0 to
    // 0.1 above the ground.
    if (shown) add_visual(s, g, {0, 0.05f - centre.y, 0}, {size.x, 0.1f, size.z}, palette().marker, true);
    g.set_active(on);
    return g;
}

// A gate over a trigger: two glowing posts and a bar, across the way it is ridden through.
void add_gate(Scene& s, GameObject& g, Vec3 size, float ground_y) {
    // ground_y receives the height of the trigger's centre, and subtracting it turns a height
    // above the ground into an offset from that centre. For a centre at 3 the offset is 7 - 3 = 4,
    // so a 14 tall post stands from 0 to 14. Each post is centred on the trigger's edge: a 12 wide
    // trigger leaves 10.5 clear between them.
    const float mid = kGateHeight / 2 - ground_y;
    for (float side : {-1.0f, 1.0f})
        add_visual(s, g, {side * size.x / 2, mid, 0}, {1.5f, kGateHeight, 1.5f}, palette().marker, true);
    add_visual(s, g, {0, kGateHeight - ground_y, 0}, {size.x, 1.2f, 1.2f}, palette().marker);
}

// Just a named position with nothing to see or hit, used for waypoints and for the place a car is
// put back to.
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

// The street props and the city's detail are switched by their distance from `eye`.
void build_city(Scene& s, GameObject& env, const CityContent& city, GameObject& eye) {
    const Palette& look = palette();
    // Street props are only worth drawing near the player: the activator switches them by
    // distance, one per step.
    GameObject& activator_obj = s.create("ItemActivator", &env);
    auto& activator = activator_obj.add_component<ItemActivator>();
    activator.distanceFromPlayer = kPropDistance;
    activator.player = eye;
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
    std::vector<Ref<GameObject>> riding;  // the read-outs and pads of riding, off in an offer's flight
};

float flight_seconds(const std::vector<Vec3>& points) {
    float length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).length();
    return std::clamp(length / kFlyoverPace, kFlyoverShortest, kFlyoverLongest);
}

// Builds each mission of the content, by its kind, under one parent for all missions' objects.
struct MissionBuilder {
    // These references point at objects of the scene and at locals of build_gameplay_scene(), so
    // the builder may not outlive that call. Anything that runs later must capture its own copies.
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
        flyover.HideWhileFlying = hud.riding;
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
            // chain is still empty for the first checkpoint only, so that one is created on and
            // the rest off.
            GameObject& g = place(root, *o, chain.empty());
            add_gate(s, g, o->size, o->position.y);
            chain.push_back(&g);
        }
        // A second pass, because each checkpoint points at the next and that one has to exist
        // first. With three, 0 leads to 1, 1 leads to 2, and 2 is marked last; a single checkpoint
        // is both the first and the last.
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
        // The link goes both ways: the group on the root lists its parcels, and each parcel knows
        // the group to report to. A parcel added in one place only would leave the other side
        // unaware of it.
        auto& group = root.add_component<CollectableHandler>();
        for (const MissionObject* o : data.with_role("parcel")) {
            GameObject& item = place(root, *o);
            item.add_component<CollectableItem>().collectableHandler = group;
            group.Checkpoints.push_back(item);
        }
    }

    void speed_gate(const MissionContent& data, GameObject& root) {
        // front() needs at least one object with the role, so a speed gate without a gate must not
        // get this far. The list is a temporary, but it holds pointers, and the reference taken
        // here is to the object itself.
        const MissionObject& o = *data.with_role("gate").front();
        GameObject& gate = place(root, o);
        add_gate(s, gate, o.size, o.position.y);
        // Dividing by 3.6 turns km/h into m/s: 90 km/h becomes 25 m/s before the factor is
        // applied. lround() takes the nearest whole number, where a plain cast would cut the
        // fraction off and lower the limit.
        auto& trap = gate.add_component<SpeedTrapHandler>();
        // The bike reads its speed in its own units: body m/s times the controller's factor.
        trap.RequiredSpeed =
            static_cast<int>(std::lround(data.required_speed_kmh / 3.6f * MotorbikeController::kSpeedFactor));
        // One popup serves all speed gates; it hides itself again after kNoticeTime.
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

    // A read-out of the mission on the HUD, shown only while it runs: a copy of the layout's
    // `control` of that name, named `name`.
    GameObject* readout(MissionManager::MissionInfo& m, std::string_view control, std::string name) {
        GameObject* g = ui::LayoutBuilder(s, game_content().hud_layout)
                            .copy("MissionReadouts", control, canvas, std::move(name));
        if (g) m.EnableObjectsOnMissionStart.push_back(g);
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
        if (GameObject* hud_obj = readout(m, "DistanceHud", tag + "DistanceHud")) {
            distance.DistanceText = ui::part<Text>(*hud_obj, "DistanceText");
            distance.DistaceImage = ui::part<Image>(*hud_obj, "DistaceImage");
        }
    }

    void wreck_van(const MissionContent& data, MissionManager::MissionInfo& m, GameObject& root, int index) {
        GameObject& van = car(data, m, root, index);
        auto& health = van.add_component<HealthManager>();
        // A few solid rams wreck it: each takes half the blow's closing speed off.
        health.MaxHealth = kVanHealth;
        if (GameObject* bar = readout(m, "HealthHud", "Mission" + std::to_string(index) + "HealthHud")) {
            health.HealthBar = ui::part<Image>(*bar, "HealthBar");
            health.HealthPercentageText = ui::part<Text>(*bar, "HealthPercentageText");
        }
        auto& finish = root.add_component<FollowMissionHandler>();
        Ref<FollowMissionHandler> f = finish;
        health.OnDeath.add("FollowMissionHandler.MissionComplete", [f] {
            if (f) f->MissionComplete();
        });
    }

    void build(const MissionContent& data) {
        // Must be read before add() appends the record; afterwards the size would be one higher
        // and the waypoint and HUD names would no longer match the rest of the mission's objects.
        const int index = static_cast<int>(manager.Missions.size());
        GameObject* root = nullptr;
        auto& m = add(data, root);
        // add() has made the parts common to every kind, and the branches below add the objective.
        // Kinds without an AI car or read-out need no index, and those that leave the record alone
        // are not given it.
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
        // Comes last because the target is usually made by the branch above. The search goes by
        // name alone, so the name in the content should belong to one object in the scene.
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

// The thumb pads of a touch screen on `root`, over the riding HUD `hud` and under every panel;
// one per riding action, placed as the touch controls place them.
void build_touch_controls(Scene& s, GameObject& root, GameObject& hud) {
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

// The dial at the bottom of the screen: speed, gear and a rev bar.
void wire_speedometer(GameObject& dial) {
    auto& meter = dial.add_component<Speedometer>();
    meter.SpeedText = ui::part<Text>(dial, "SpeedText");
    meter.UnitText = ui::part<Text>(dial, "SpeedUnitText");
    meter.KmhCaption = ui_text("kmh");
    meter.MphCaption = ui_text("mph");
    meter.GearText = ui::part<Text>(dial, "GearText");
    meter.RevBar = ui::part<Image>(dial, "RevBar");
}

}  // namespace

void build_gameplay_scene(Scene& s) {
    const GameContent& content = game_content();
    GameObject& env = s.create("Envirnment");
    env.set_active(false);
    env.set_ready_while_hidden(true);
    // Before the city, which shapes in full from the start only the tiles this camera is near.
    GameObject& cam = s.create("Main Camera");
    cam.set_tag("MainCamera");
    // Beyond a few blocks the city is haze: drawing the whole of it to the horizon would cost
    // more than the rest of the frame. The quality levels shorten this again.
    cam.add_component<Camera>().far_clip = kCityDrawDistance;
    // The camera rides with whichever bike is chosen, so props are switched by its distance.
    build_city(s, env, content.city, cam);

    add_sun_and_sky(s);

    auto& follow = cam.add_component<FollowCamera>();
    cam.add_component<RideCameraSettings>();
    GameObject& pointer = s.create("CameraPosition", &cam);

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
    // The HUD and the popups come from the layout; what follows wires the game to them.
    ui::LayoutBuilder layout(s, content.hud_layout);
    layout.build("Canvas", canvas);
    auto part = [&](std::string_view path) { return ui::part(canvas, path); };
    auto text = [&](std::string_view path) { return Ref<Text>(ui::part<Text>(canvas, path)); };

    auto& nav = s.create("NavigationOverlay").add_component<NavigationOverlay>();
    nav.canvas = part("NavigationCanvas");
    nav.target_colour = ui::theme().colour("accent");
    // Where a mission is offered wears the colour of accepting one, which stands out against sky,
    // asphalt and the HUD's dark faces alike.
    nav.zone_colour = ui::theme().style("confirm").top;
    nav.disc_colour = ui::theme().style("hud").top;
    nav.strip_half_width = 370;  // the marks' ends stay clear of the fuel bar and the cash

    auto& gm = s.create("GameplayManager").add_component<GameplayManager>();
    gm.Envirnment = env;
    gm.bikeCamera = follow;
    GameObject* controls = part("GameControls");
    gm.GameControls = controls;
    gm.FuelImageFillBar = ui::part<Image>(canvas, "GameControls/FuelImageFillBar");
    gm.FuelRemainingTextPercentage = text("GameControls/FuelRemainingTextPercentage");
    if (GameObject* dial = part("GameControls/Speedometer")) wire_speedometer(*dial);
    if (GameObject* map = part("GameControls/Minimap")) build_minimap(s, *map, nav, content.city);
    if (GameObject* touch = part("TouchControls"); touch && controls)
        build_touch_controls(s, *touch, *controls);
    gm.doublePanel = part("GameControls/doublePanel");
    gm.DoubleFuelImageFillBar = ui::part<Image>(canvas, "GameControls/doublePanel/DoubleFuelImageFillBar");
    gm.PercentageGroup = part("GameControls/PercentageGroup");
    gm.DoubleFuelRemainingTextPercentage =
        text("GameControls/PercentageGroup/DoubleFuelRemainingTextPercentage");
    gm.DoubleRewardButton = part("GameControls/DoubleRewardButton");
    if (GameObject* video = part("GameControls/DoubleRewardButton/Icon")) {
        video->set_name("WatchVideoImage");
        gm.WatchVideoImage = video;
    }
    gm.CashText.push_back(text("GameControls/CashText0"));

    if (GameObject* arrow_obj = part("Mission2DArrowDirection")) {
        auto& arrow = arrow_obj->add_component<Mission2DArrowDirection>();
        arrow.CameraPosition = pointer;
        arrow.Overlay = nav;
        arrow.Arrow = ui::part(*arrow_obj, "Arrow");
        arrow.distance = ui::part<Text>(*arrow_obj, "distance");
    }

    Hud hud;
    hud.short_description = text("MissionShortDiscription");
    hud.timer = text("TimmerText");
    hud.too_slow = part("TooSlowPopup");
    if (hud.too_slow) hide_after(*hud.too_slow, kNoticeTime);
    hud.camera = cam;
    hud.follow = follow;
    hud.riding = {Ref<GameObject>(controls), Ref<GameObject>(part("Mission2DArrowDirection")),
                  Ref<GameObject>(part("NavigationCanvas"))};

    GameObject* info = part("MissionInfoPanel");
    gm.MissionInfoPanel = info;
    hud.info_panel = info;
    auto& mm = s.create("MissionManager").add_component<MissionManager>();
    mm.MissionTitleText = text("MissionInfoPanel/MissionTitleText");
    mm.MissionDescriptionText = text("MissionInfoPanel/MissionDescriptionText");
    mm.WinAmountText = text("MissionInfoPanel/WinAmountText");
    if (info) {
        auto& time = info->add_component<MissionOfferTime>();
        time.manager = mm;
        time.TimeText = text("MissionInfoPanel/MissionTimeText");
    }
    mm.MissionShortDiscription = hud.short_description;
    mm.TimmerText = hud.timer;
    mm.MissionInfoPanel = info;

    gm.MissionCompletePanel = part("MissionCompletePanel");
    mm.CashWonText = text("MissionCompletePanel/CashWonText");
    gm.CashText.push_back(text("MissionCompletePanel/CashText1"));
    gm.MissionFailedPanel = part("MissionFailedPanel");
    gm.GamePausedPanel = part("GamePausedPanel");
    gm.FuelPanel = part("FuelPanel");
    for (auto [field, name] : {std::pair{&gm.MissionCompletePopup, "MissionCompletePopup"},
                               std::pair{&gm.MissionFailedPopup, "MissionFailedPopup"}})
        if (GameObject* popup = part(name)) {
            hide_after(*popup, kPopupTime);
            *field = popup;
        }
    if (GameObject* fade = part("FadeInScreen")) {
        fade->add_component<CanvasGroup>();
        // Hidden on the game's clock, it fades on that clock.
        auto& fading = fade->add_component<Fade>();
        fading.seconds = fading.out_seconds = kFadeTime * 0.4f;
        fading.length = kFadeTime;
        fading.game_time = true;
        hide_after(*fade, kFadeTime);
        gm.FadeInScreen = fade;
    }
    // The keys and the pad move the focus only on these, never on the riding screen.
    for (const char* name :
         {"MissionInfoPanel", "MissionCompletePanel", "MissionFailedPanel", "GamePausedPanel", "FuelPanel"})
        if (GameObject* p = part(name)) p->add_component<FocusScope>();
    gm.LoadingScreen = part("LoadingScreen");
    layout.bind();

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
