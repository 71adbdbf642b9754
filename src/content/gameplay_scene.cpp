#include "content/scenes.hpp"

#include "content/models.hpp"
#include "content/ui_builder.hpp"

#include "gameplay/gameplay_manager.hpp"
#include "gameplay/health_manager.hpp"
#include "gameplay/reset_bike_on_falling.hpp"
#include "gameplay/vehicle_gameplay_handler.hpp"
#include "missions/ai_reach_checkpoint.hpp"
#include "missions/ai_vehicle_car_handler.hpp"
#include "missions/checkpoint_handler.hpp"
#include "missions/collectable_handler.hpp"
#include "missions/collectable_item.hpp"
#include "missions/follow_mission_handler.hpp"
#include "missions/mission_2d_arrow_direction.hpp"
#include "missions/mission_manager.hpp"
#include "missions/mission_selection_handler.hpp"
#include "missions/speed_trap_handler.hpp"
#include "missions/target_distance_handler.hpp"
#include "platform/camera.hpp"
#include "platform/material.hpp"
#include "platform/collider.hpp"
#include "platform/game_object.hpp"
#include "platform/navigation/navigation_overlay.hpp"
#include "platform/rigidbody.hpp"
#include "platform/scene.hpp"
#include "platform/timeline_player.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/vehicles/ai_driver.hpp"
#include "platform/vehicles/car_controller.hpp"
#include "platform/vehicles/follow_camera.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace pc {
namespace {

// The garage's bikes, in garage order: how each rides.
struct BikeData {
    const char* name;
    float mass, acceleration, top_speed, handling;
};
constexpr std::array<BikeData, 5> kBikes{{{"Scooter", 180, 6, 30, 1.1f},
                                          {"Street", 200, 7, 35, 1.0f},
                                          {"Roadster", 215, 8, 38, 1.0f},
                                          {"Sport", 205, 9, 42, 0.95f},
                                          {"Superbike", 200, 10, 45, 0.9f}}};

// How long a popup or the fade stays up before the scene hides it again. A mission's popup
// outlasts the 2 s until its result panel, so fuel never burns in between.
constexpr double kPopupTime = 2.2;
constexpr double kFadeTime = 1.0;
constexpr double kNoticeTime = 1.5;
// The offer panel comes up once the mission's camera sequence has settled.
constexpr double kOfferPanelAt = 0.6;

// City blocks between the roads on x, z = 0 and ±100.
constexpr std::array<float, 4> kBlockCentres{-140, -60, 60, 140};

using ui::button;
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

// Shown by the game, hidden again by its own short sequence.
void hide_after(GameObject& g, double seconds) {
    auto& t = g.add_component<TimelinePlayer>();
    Ref<GameObject> self = g;
    t.add_cue(seconds, "hide", [self] {
        if (self) self->set_active(false);
    });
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
                    bool shown = true) {
    GameObject& g = s.create(std::move(name), &parent);
    g.transform().set_position(centre);
    auto& box = g.add_component<BoxCollider>();
    box.size = size;
    box.set_trigger(true);
    if (shown) add_visual(s, g, {0, 0.05f - centre.y, 0}, {size.x, 0.1f, size.z}, palette().marker, true);
    g.set_active(on);
    return g;
}

GameObject& marker(Scene& s, GameObject& parent, std::string name, Vec3 at) {
    GameObject& g = s.create(std::move(name), &parent);
    g.transform().set_position(at);
    return g;
}

void build_city(Scene& s, GameObject& env) {
    const Palette& look = palette();
    solid(s, env, "Ground", {0, -0.5f, 0}, {640, 1, 640}, look.ground);
    int n = 0;
    for (float x : kBlockCentres)
        for (float z : kBlockCentres) {
            const float height = 12.0f + static_cast<float>((n * 7) % 5) * 9.0f;
            solid(s, env, "Building" + std::to_string(n), {x, height / 2, z}, {40, height, 40},
                  look.buildings[static_cast<std::size_t>(n) % look.buildings.size()]);
            ++n;
        }
    for (auto [name, centre, size] : {std::tuple{"WallNorth", Vec3{0, 5, 320}, Vec3{640, 10, 1}},
                                      std::tuple{"WallSouth", Vec3{0, 5, -320}, Vec3{640, 10, 1}},
                                      std::tuple{"WallEast", Vec3{320, 5, 0}, Vec3{1, 10, 640}},
                                      std::tuple{"WallWest", Vec3{-320, 5, 0}, Vec3{1, 10, 640}}})
        solid(s, env, name, centre, size, look.wall);
    GameObject& reset = trigger(s, env, "ResetBikeOnFalling", {0, -40, 0}, {2000, 4, 2000}, true, false);
    reset.add_component<ResetBikeOnFalling>();
}

void build_bikes(Scene& s, VehicleGameplayHandler& vehicles) {
    for (std::size_t i = 0; i < kBikes.size(); ++i) {
        const BikeData& data = kBikes[i];
        GameObject& bike = s.create("Vehicle" + std::to_string(i));
        bike.set_tag("Player");
        bike.transform().set_position({0, 0.8f, -30});
        auto& rb = bike.add_component<Rigidbody>();
        rb.collision_detection = CollisionDetection::Continuous;
        bike.add_component<BoxCollider>().size = {0.6f, 1.0f, 2.0f};
        auto& controller = bike.add_component<MotorbikeController>();
        controller.tuning.name = data.name;
        controller.tuning.mass = data.mass;
        controller.tuning.acceleration = data.acceleration;
        controller.tuning.top_speed = data.top_speed;
        controller.tuning.handling = data.handling;
        GameObject& rider = s.create("Rider" + std::to_string(i), &bike);
        rider.transform().set_local_position({0, 1.1f, -0.2f});
        add_bike_model(s, bike, &rider, i);
        bike.set_active(false);
        vehicles.Vehicles.push_back({bike, rider});
    }
}

// An AI car waiting at its start marker; the mission switches it on.
GameObject& ai_car(Scene& s, GameObject& parent, std::string name, const std::vector<Ref<GameObject>>& path,
                   int first_waypoint) {
    GameObject& car = s.create(std::move(name), &parent);
    car.add_component<Rigidbody>().collision_detection = CollisionDetection::Continuous;
    car.add_component<BoxCollider>().size = {1.8f, 1.4f, 4.2f};
    add_car_model(s, car);
    auto& controller = car.add_component<CarController>();
    auto& driver = car.add_component<AiDriver>();
    driver.waypoints = path;
    driver.loop = false;
    auto& handler = car.add_component<AIVehicleCarHandler>();
    handler.StartWayPoint = first_waypoint;
    handler.carController = controller;
    return car;
}

struct Hud {
    Ref<Text> short_description, timer, cash_won;
    Ref<GameObject> info_panel, too_slow;
};

struct MissionBuilder {
    Scene& s;
    GameObject& objects;  // parent of every mission's objects
    GameObject& canvas;
    MissionManager& manager;
    const Hud& hud;

    // The common part: the objective root, the preview marker and the offer sequence.
    MissionManager::MissionInfo& add(std::string title, std::string short_text, std::string description,
                                     int win, float seconds, GameObject*& root) {
        const int index = static_cast<int>(manager.Missions.size());
        const std::string tag = "Mission" + std::to_string(index);
        root = &s.create(tag + "Objects", &objects);
        root->set_active(false);
        GameObject& preview = s.create(tag + "Preview", &objects);
        preview.set_active(false);
        auto& timeline =
            s.create("MissionTimeline" + std::to_string(index), &objects).add_component<TimelinePlayer>();
        timeline.set_enabled(false);
        Ref<GameObject> info = hud.info_panel;
        timeline.add_cue(kOfferPanelAt, "show offer", [info] {
            if (info) info->set_active(true);
        });
        MissionManager::MissionInfo m;
        m.MissionNumber = index + 1;
        m.MissionTitle = std::move(title);
        m.MissionShortDiscription = std::move(short_text);
        m.MissionDescription = std::move(description);
        m.WinAmount = win;
        m.IsTimeLimited = seconds > 0;
        m.MissionTime = seconds;
        m.EnableObjectsOnMissionStart = {*root};
        m.EnableMissionObjectsBeforeMissionStart = {preview};
        m.MissionTimeline = timeline;
        manager.Missions.push_back(std::move(m));
        return manager.Missions.back();
    }

    void checkpoints() {
        GameObject* root = nullptr;
        auto& m = add("City Loop", "Ride through every checkpoint",
                      "Follow the checkpoints round the block before the clock runs out.", 500, 90, root);
        const std::array<Vec3, 4> at{{{0, 2, 100}, {100, 2, 100}, {100, 2, 0}, {100, 2, -100}}};
        std::vector<GameObject*> chain;
        for (std::size_t i = 0; i < at.size(); ++i)
            chain.push_back(
                &trigger(s, *root, "Mission0Checkpoint" + std::to_string(i), at[i], {12, 6, 2}, i == 0));
        for (std::size_t i = 0; i < chain.size(); ++i) {
            auto& cp = chain[i]->add_component<CheckpointHandler>();
            if (i + 1 < chain.size())
                cp.NextCheckpoint = *chain[i + 1];
            else
                cp.IsLastCheckpoint = true;
        }
        m.FollowTarget = *chain.front();
    }

    void collectables() {
        GameObject* root = nullptr;
        auto& m = add("Lost Parcels", "Collect every parcel",
                      "Parcels fell off a truck along the south road. Pick them all up.", 750, 120, root);
        auto& group = root->add_component<CollectableHandler>();
        for (int i = 0; i < 5; ++i) {
            GameObject& item = trigger(s, *root, "Mission1Parcel" + std::to_string(i),
                                       {-100.0f + 50.0f * static_cast<float>(i), 1.5f, -100}, {4, 3, 4});
            item.add_component<CollectableItem>().collectableHandler = group;
            group.Checkpoints.push_back(item);
        }
        m.FollowTarget = *group.Checkpoints.front();
    }

    void speed_gate() {
        GameObject* root = nullptr;
        auto& m = add("Speed Camera", "Pass the gate faster than 80",
                      "Hit the east road's speed camera above 80.", 400, 60, root);
        GameObject& gate = trigger(s, *root, "Mission2SpeedGate", {100, 3, -60}, {12, 6, 2});
        auto& trap = gate.add_component<SpeedTrapHandler>();
        trap.RequiredSpeed = 80;
        trap.TooSlowPopup = hud.too_slow;
        m.FollowTarget = gate;
    }

    void follow_car() {
        GameObject* root = nullptr;
        auto& m = add("Tail the Courier", "Stay close to the courier",
                      "Follow the courier's car to its drop without losing it.", 1000, 0, root);
        std::vector<Ref<GameObject>> path;
        const std::array<Vec3, 4> at{{{-100, 0, 0}, {-100, 0, 100}, {0, 0, 100}, {0, 0, 200}}};
        for (std::size_t i = 0; i < at.size(); ++i)
            path.push_back(marker(s, objects, "Mission3Waypoint" + std::to_string(i), at[i]));
        GameObject& car = ai_car(s, *root, "Mission3Courier", path, 0);
        car.add_component<AIReachCheckpoint>();
        GameObject& start = marker(s, objects, "Mission3CourierStart", {-100, 1, -60});
        m.ObjectsToReset = {{car, start}};
        GameObject& finish = trigger(s, *root, "Mission3FinishLine", {0, 2, 210}, {14, 6, 2});
        finish.set_tag("FinishLine");
        GameObject& keep = s.create("Mission3Distance", root);
        auto& distance = keep.add_component<TargetDistanceHandler>();
        distance.SafeDistance = 100;
        distance.Target = car;
        // The read-out belongs to the mission and shows only while it runs.
        GameObject& readout = element(s, canvas, "Mission3DistanceHud", {0, 180}, {300, 100});
        readout.set_active(false);
        distance.DistanceText = label(s, readout, "DistanceText", "", {0, 20}, {300, 60}, 36);
        distance.DistaceImage = image(s, readout, "DistaceImage", {0.2f, 0.9f, 0.3f, 1}, {0, -20}, {300, 20});
        distance.DistaceImage->fill_method = FillMethod::Horizontal;
        m.EnableObjectsOnMissionStart.push_back(readout);
        m.FollowTarget = car;
    }

    void wreck_van() {
        GameObject* root = nullptr;
        auto& m = add("Stop the Van", "Ram the van until it stops",
                      "A stolen van is loose in the north blocks. Wreck it.", 1200, 90, root);
        std::vector<Ref<GameObject>> path;
        const std::array<Vec3, 4> at{{{0, 0, 200}, {100, 0, 200}, {100, 0, 100}, {0, 0, 100}}};
        for (std::size_t i = 0; i < at.size(); ++i)
            path.push_back(marker(s, objects, "Mission4Waypoint" + std::to_string(i), at[i]));
        GameObject& van = ai_car(s, *root, "Mission4Van", path, 1);
        van.get_component<AiDriver>()->loop = true;
        auto& health = van.add_component<HealthManager>();
        auto& finish = root->add_component<FollowMissionHandler>();
        Ref<FollowMissionHandler> f = finish;
        health.OnDeath.add("FollowMissionHandler.MissionComplete", [f] {
            if (f) f->MissionComplete();
        });
        GameObject& start = marker(s, objects, "Mission4VanStart", {0, 1, 190});
        m.ObjectsToReset = {{van, start}};
        m.FollowTarget = van;
    }
};

void build_zones(Scene& s, GameObject& container) {
    const std::array<Vec3, 5> at{{{0, 1, 30}, {-100, 1, -40}, {100, 1, 30}, {-100, 1, -140}, {-30, 1, 100}}};
    for (std::size_t i = 0; i < at.size(); ++i) {
        GameObject& zone = trigger(s, container, "MissionZone" + std::to_string(i), at[i], {8, 4, 8});
        zone.add_component<MissionSelectionHandler>().LevelNumber = static_cast<int>(i);
        zone.add_component<NavigationMarker>().kind = NavigationMarker::Kind::Zone;
    }
}

}  // namespace

void build_gameplay_scene(Scene& s) {
    GameObject& env = s.create("Envirnment");
    env.set_active(false);
    build_city(s, env);

    add_sun_and_sky(s);

    GameObject& cam = s.create("Main Camera");
    cam.set_tag("MainCamera");
    cam.add_component<Camera>();
    auto& follow = cam.add_component<FollowCamera>();
    GameObject& pointer = s.create("CameraPosition", &cam);

    auto& vehicles = s.create("VehicleGameplayHandler").add_component<VehicleGameplayHandler>();
    vehicles.bikeCamera = follow;
    build_bikes(s, vehicles);

    GameObject& canvas = s.create("Canvas");
    canvas.add_component<Canvas>();
    canvas.add_component<RectTransform>().stretch();

    auto& nav = s.create("NavigationOverlay").add_component<NavigationOverlay>();
    GameObject& nav_canvas = element(s, canvas, "NavigationCanvas", {0, 480}, {1000, 80});
    nav_canvas.set_active(false);
    nav.canvas = nav_canvas;

    auto& gm = s.create("GameplayManager").add_component<GameplayManager>();
    Ref<GameplayManager> g = gm;
    gm.Envirnment = env;
    gm.bikeCamera = follow;

    GameObject& controls = element(s, canvas, "GameControls", {}, {1920, 1080});
    gm.GameControls = controls;
    button(s, controls, "PauseResumeGame_Pause", "II", {860, 440}, "GameplayManager.PauseResumeGame",
           [g] {
               if (g) g->PauseResumeGame(true);
           },
           {120, 120});
    gm.FuelImageFillBar =
        image(s, controls, "FuelImageFillBar", {0.95f, 0.75f, 0.1f, 1}, {-700, 440}, {400, 40});
    gm.FuelImageFillBar->fill_method = FillMethod::Horizontal;
    gm.FuelRemainingTextPercentage =
        label(s, controls, "FuelRemainingTextPercentage", "100%", {-430, 440}, {140, 60}, 32);
    GameObject& double_panel = element(s, controls, "doublePanel", {-700, 380}, {400, 40});
    double_panel.set_active(false);
    gm.doublePanel = double_panel;
    gm.DoubleFuelImageFillBar =
        image(s, double_panel, "DoubleFuelImageFillBar", {0.3f, 0.8f, 1, 1}, {}, {400, 40});
    gm.DoubleFuelImageFillBar->fill_method = FillMethod::Horizontal;
    GameObject& percentage = element(s, controls, "PercentageGroup", {-430, 380}, {140, 60});
    percentage.set_active(false);
    gm.PercentageGroup = percentage;
    gm.DoubleFuelRemainingTextPercentage =
        label(s, percentage, "DoubleFuelRemainingTextPercentage", "", {}, {140, 60}, 32);
    Button& double_fuel =
        button(s, controls, "DoubleRewardButton", "2X FUEL", {-700, 300}, "GameplayManager.WatchDOubleFuelAd",
               [g] {
                   if (g) g->WatchDOubleFuelAd();
               },
               {260, 90});
    gm.DoubleRewardButton = double_fuel.game_object();
    gm.WatchVideoImage =
        image(s, double_fuel.game_object(), "WatchVideoImage", Color::white(), {100, 0}, {50, 50})
            .game_object();
    gm.CashText.push_back(label(s, controls, "CashText0", "0", {700, 440}, {300, 60}));

    GameObject& arrow_obj = element(s, canvas, "Mission2DArrowDirection", {0, 360}, {120, 120});
    arrow_obj.add_component<Image>().color = {0, 0, 0, 0.5f};
    auto& arrow = arrow_obj.add_component<Mission2DArrowDirection>();
    arrow.CameraPosition = pointer;
    arrow.Arrow = image(s, arrow_obj, "Arrow", {1, 0.3f, 0.2f, 1}, {}, {60, 90}).game_object();
    arrow.distance = label(s, arrow_obj, "distance", "", {0, -80}, {200, 50}, 30);

    Hud hud;
    hud.short_description = label(s, canvas, "MissionShortDiscription", "", {0, 250}, {900, 60}, 34);
    hud.timer = label(s, canvas, "TimmerText", "", {0, 300}, {200, 60}, 40);
    GameObject& too_slow =
        label(s, canvas, "TooSlowPopup", "TOO SLOW!", {0, 120}, {600, 90}, 56).game_object();
    too_slow.set_active(false);
    hide_after(too_slow, kNoticeTime);
    hud.too_slow = too_slow;

    GameObject& info = panel(s, canvas, "MissionInfoPanel", {0, 0, 0, 0.8f});
    gm.MissionInfoPanel = info;
    hud.info_panel = info;
    auto& mm = s.create("MissionManager").add_component<MissionManager>();
    Ref<MissionManager> m = mm;
    mm.MissionTitleText = label(s, info, "MissionTitleText", "", {0, 250}, {1000, 90}, 56);
    mm.MissionDescriptionText = label(s, info, "MissionDescriptionText", "", {0, 80}, {1200, 200}, 36);
    mm.WinAmountText = label(s, info, "WinAmountText", "", {0, -80}, {400, 80}, 48);
    button(s, info, "AcceptMission", "ACCEPT", {-250, -300}, "MissionManager.AcceptMission", [m] {
        if (m) m->AcceptMission();
    });
    button(s, info, "DeclineMission", "DECLINE", {250, -300}, "MissionManager.DeclineMission", [m] {
        if (m) m->DeclineMission();
    });
    mm.MissionShortDiscription = hud.short_description;
    mm.TimmerText = hud.timer;
    mm.MissionInfoPanel = info;

    GameObject& complete = panel(s, canvas, "MissionCompletePanel", {0, 0.2f, 0, 0.85f});
    gm.MissionCompletePanel = complete;
    label(s, complete, "Title", "MISSION COMPLETE", {0, 250}, {1000, 100}, 64);
    mm.CashWonText = label(s, complete, "CashWonText", "", {0, 80}, {400, 80}, 56);
    gm.CashText.push_back(label(s, complete, "CashText1", "0", {0, -20}, {400, 60}));
    button(s, complete, "Continue", "CONTINUE", {0, -250}, "GameplayManager.Continue", [g] {
        if (g) g->Continue();
    });
    GameObject& failed = panel(s, canvas, "MissionFailedPanel", {0.25f, 0, 0, 0.85f});
    gm.MissionFailedPanel = failed;
    label(s, failed, "Title", "MISSION FAILED", {0, 250}, {1000, 100}, 64);
    button(s, failed, "Continue_Failed", "CONTINUE", {0, -100}, "GameplayManager.Continue", [g] {
        if (g) g->Continue();
    });
    button(s, failed, "RestartGame_Failed", "RESTART", {0, -250}, "GameplayManager.RestartGame", [g] {
        if (g) g->RestartGame();
    });

    GameObject& paused = panel(s, canvas, "GamePausedPanel", {0, 0, 0, 0.8f});
    gm.GamePausedPanel = paused;
    label(s, paused, "Title", "PAUSED", {0, 350}, {800, 100}, 64);
    button(s, paused, "PauseResumeGame_Resume", "RESUME", {0, 150}, "GameplayManager.PauseResumeGame", [g] {
        if (g) g->PauseResumeGame(false);
    });
    button(s, paused, "RestartGame", "RESTART", {0, 20}, "GameplayManager.RestartGame", [g] {
        if (g) g->RestartGame();
    });
    button(s, paused, "GoToMainMenu", "MENU", {0, -110}, "GameplayManager.GoToMainMenu", [g] {
        if (g) g->GoToMainMenu();
    });
    button(s, paused, "GoToGarage", "GARAGE", {0, -240}, "GameplayManager.GoToGarage", [g] {
        if (g) g->GoToGarage();
    });
    button(s, paused, "RateUs", "RATE US", {0, -370}, "GameplayManager.RateUs", [g] {
        if (g) g->RateUs();
    });

    GameObject& fuel = panel(s, canvas, "FuelPanel", {0.1f, 0.1f, 0, 0.85f});
    gm.FuelPanel = fuel;
    label(s, fuel, "Title", "OUT OF FUEL", {0, 200}, {800, 100}, 64);
    button(s, fuel, "FuelRefilledContinue", "REFILL", {0, -150}, "GameplayManager.FuelRefilledContinue", [g] {
        if (g) g->FuelRefilledContinue();
    });

    for (auto [field, text] : {std::pair{&gm.MissionCompletePopup, "MISSION COMPLETE!"},
                               std::pair{&gm.MissionFailedPopup, "MISSION FAILED!"}}) {
        GameObject& popup =
            label(s, canvas,
                  field == &gm.MissionCompletePopup ? "MissionCompletePopup" : "MissionFailedPopup", text,
                  {0, 0}, {1000, 120}, 72)
                .game_object();
        popup.set_active(false);
        hide_after(popup, kPopupTime);
        *field = popup;
    }
    GameObject& fade = panel(s, canvas, "FadeInScreen", Color::black());
    hide_after(fade, kFadeTime);
    gm.FadeInScreen = fade;
    GameObject& loading = panel(s, canvas, "LoadingScreen", Color::black());
    label(s, loading, "Caption", "LOADING...", {}, {600, 100}, 56);
    gm.LoadingScreen = loading;

    GameObject& container = s.create("MissionsContainer");
    container.set_active(false);
    mm.MissionsContainer = container;
    build_zones(s, container);
    GameObject& objects = s.create("MissionObjects");
    MissionBuilder missions{s, objects, canvas, mm, hud};
    missions.checkpoints();
    missions.collectables();
    missions.speed_gate();
    missions.follow_car();
    missions.wreck_van();
}

}  // namespace pc
