#include "backends/bullet/bullet_physics.hpp"
#include "backends/headless/null_audio.hpp"
#include "backends/stb/icon_files.hpp"
#include "content/city/city_generator.hpp"
#include "content/content_data.hpp"
#include "content/game_audio.hpp"
#include "content/minimap_hud.hpp"
#include "content/scenes.hpp"
#include "core/player_settings.hpp"
#include "core/scene_names.hpp"
#include "core/user_profile_manager.hpp"
#include "gameplay/gameplay_manager.hpp"
#include "gameplay/touch_ride_controls.hpp"
#include "gameplay/vehicle_gameplay_handler.hpp"
#include "missions/mission_2d_arrow_direction.hpp"
#include "missions/mission_manager.hpp"
#include "missions/mission_selection_handler.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/navigation/navigation_overlay.hpp"
#include "platform/rigidbody.hpp"
#include "platform/screen.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/touch_button.hpp"
#include "platform/ui/touch_controls.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "support/screen_fit.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace pc::test {

namespace {

// The gameplay scene as start-up reaches it: profile and sound kept alive, physics running.
struct GameplayScene : ::testing::Test {
    NullAudio audio;
    TestWorld w;
    std::unique_ptr<BulletPhysics> physics;
    // The icons the build renders beside the game.
    IconFiles icons{std::filesystem::path(PELLACOURT_BINARY).parent_path() / "assets" / "icons"};

    void SetUp() override {
        w.engine.set_service<Audio>(&audio);
        w.engine.set_service<IconPictures>(&icons);
        w.engine.add_system(audio);
        physics = std::make_unique<BulletPhysics>(w.engine);
        w.spawn("UserProfileManager").add_component<UserProfileManager>();
        create_sound_manager(w.engine);
        register_scenes(w.engine.scenes());
        w.engine.scenes().load(scene_names::kGameplay);
        w.run_for(1.0, 0.02);  // settled, zones armed
    }
    void TearDown() override {
        physics.reset();
        w.engine.remove_system(audio);
    }

    [[nodiscard]] bool active(const char* name) const {
        GameObject* g = w.find(name);
        return g && g->active_self();
    }
    GameObject& bike() { return *VehicleGameplayHandler::Instance->CurrentPlayer; }
    // Puts the bike on the road `back` metres before `target` and sends it along +z.
    void ride_into(const char* target, float back = 8, float speed = 12) {
        GameObject* t = w.find(target);
        ASSERT_NE(t, nullptr) << target;
        Vec3 p = t->transform().position();
        bike().transform().set_position({p.x, 0.8f, p.z - back});
        bike().transform().set_rotation(Quat::identity());
        bike().get_component<Rigidbody>()->set_velocity({0, 0, speed});
        w.run_for(1.5, 0.02);
    }
    // Rides into a mission's zone and waits out the offer's flight until the offer shows.
    void offer(const char* zone) {
        ride_into(zone);
        for (int i = 0; i < 60 && !active("MissionInfoPanel"); ++i) w.run_for(0.1, 0.02);
    }
};

TEST_F(GameplayScene, EveryReferencedObjectBearsItsFieldName) {
    for (const char* name : {"Envirnment",
                             "FadeInScreen",
                             "LoadingScreen",
                             "MissionCompletePanel",
                             "MissionInfoPanel",
                             "MissionFailedPanel",
                             "GamePausedPanel",
                             "GameControls",
                             "MissionCompletePopup",
                             "MissionFailedPopup",
                             "FuelPanel",
                             "FuelImageFillBar",
                             "DoubleFuelImageFillBar",
                             "DoubleRewardButton",
                             "doublePanel",
                             "WatchVideoImage",
                             "PercentageGroup",
                             "FuelRemainingTextPercentage",
                             "DoubleFuelRemainingTextPercentage",
                             "CashText0",
                             "CashText1",
                             "MissionsContainer",
                             "MissionTitleText",
                             "MissionDescriptionText",
                             "WinAmountText",
                             "MissionShortDiscription",
                             "TimmerText",
                             "CashWonText",
                             "AcceptMission",
                             "DeclineMission",
                             "Continue",
                             "FuelRefilledContinue",
                             "RestartGame",
                             "GoToMainMenu",
                             "GoToGarage",
                             "RateUs",
                             "CameraPosition",
                             "Arrow",
                             "distance"})
        EXPECT_NE(w.find(name), nullptr) << name;
    ASSERT_TRUE(MissionManager::Instance);
    EXPECT_EQ(MissionManager::Instance->Missions.size(), game_content().missions.size());
    EXPECT_TRUE(active("Envirnment"));
    EXPECT_TRUE(active("MissionsContainer"));
    EXPECT_TRUE(active("NavigationCanvas"));
    EXPECT_EQ(GameplayManager::Instance->MissionInfoPanel.get(),
              MissionManager::Instance->MissionInfoPanel.get());
}

// With the ad banner claiming the bottom strip, the riding screen's controls and every panel
// over it lie on screen above the strip and inside the safe margin, and no control is covered.
TEST_F(GameplayScene, TheHudAndEveryPanelFitAboveTheBannerWithNoControlCovered) {
    banner_strip(w.engine);
    const char* panels[] = {"MissionInfoPanel", "MissionCompletePanel", "MissionFailedPanel",
                            "GamePausedPanel", "FuelPanel"};
    for (float inset : {0.0f, PlayerSettings::kSafeAreas.back()})
        for (auto [width, height] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
            Screen screen{width, height};
            screen.safe_inset = inset;
            w.engine.set_service<Screen>(&screen);
            const Rect room = room_above_banner(width, height, inset);
            for (const char* p : panels) w.find(p)->set_active(false);
            EXPECT_GT(expect_controls_fit(w.engine, *w.find("GameControls"), width, height, room), 0);
            for (const char* p : panels) {
                GameObject* shown = w.find(p);
                ASSERT_TRUE(shown) << p;
                shown->set_active(true);
                w.step(1);  // the panel fades in from clear
                EXPECT_GT(expect_controls_fit(w.engine, *shown, width, height, room), 0) << p << " " << inset;
                shown->set_active(false);
            }
            w.engine.set_service<Screen>(nullptr);
        }
}

// Under a finger the thumb pads come up in the screen's lower corners, above the banner and
// inside the safe margin, each clear of every other graphic of the riding screen and taking a
// finger at its centre.
TEST_F(GameplayScene, TheThumbPadsSitInTheLowerCornersClearOfTheHudAndTheBanner) {
    banner_strip(w.engine);
    for (float inset : {0.0f, PlayerSettings::kSafeAreas.back()})
        for (auto [width, height] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
            Screen screen{width, height};
            screen.safe_inset = inset;
            w.engine.set_service<Screen>(&screen);
            w.engine.input().touch_event(0, TouchPhase::Began, {1, 1});
            w.step();
            w.engine.input().touch_event(0, TouchPhase::Ended, {1, 1});
            w.step();
            ASSERT_TRUE(active("TouchPads"));
            const Rect room = room_above_banner(width, height, inset);
            auto nodes = layout_ui(w.engine, width, height);
            auto under = [](const GameObject* o, const char* name) {
                for (; o; o = o->parent())
                    if (o->name() == name) return true;
                return false;
            };
            int pads = 0;
            for (const UiNode& pad : nodes) {
                if (!pad.object->get_component<TouchButton>()) continue;
                ++pads;
                const Rect r = pad.bounds();
                const std::string where = pad.object->name() + " at " + std::to_string(width) + "x" +
                                          std::to_string(height) + " inset " + std::to_string(inset);
                EXPECT_GE(r.y, room.y - 0.01f) << where;
                EXPECT_LE(r.y + r.h, static_cast<float>(height) / 2) << where;
                const bool left = r.x + r.w < static_cast<float>(width) / 3;
                const bool right = r.x > static_cast<float>(width) * 2 / 3;
                EXPECT_TRUE(left || right) << where;
                EXPECT_GE(r.x, room.x - 0.01f) << where;
                EXPECT_LE(r.x + r.w, room.x + room.w + 0.01f) << where;
                EXPECT_EQ(TouchControls::button_at(nodes, pad.center()), pad.object) << where;
                // Its size in pixels, whatever the banner takes from the canvas.
                if (pad.object->name() == "TouchThrottle") {
                    EXPECT_NEAR(r.w, TouchRideControls::pad_pixels(screen), 0.5f) << where;
                }
                for (const UiNode& other : nodes) {
                    if (!under(other.object, "GameControls") || !other.object->get_component<Graphic>())
                        continue;
                    const Rect o = other.bounds();
                    const bool apart =
                        o.x >= r.x + r.w || r.x >= o.x + o.w || o.y >= r.y + r.h || r.y >= o.y + o.h;
                    EXPECT_TRUE(apart) << where << " overlaps " << other.object->name();
                }
            }
            EXPECT_EQ(pads, 5);
            w.engine.set_service<Screen>(nullptr);
        }
}

// The height limits catch a bike that falls through the road, below 0, or is thrown off it, above
// 2. The limit on z catches one that ends up too far back.
TEST_F(GameplayScene, TheBikeRidesOnTheGroundOfTheCity) {
    w.engine.input().set_control("throttle", 1);
    w.run_for(3.0, 0.02);
    w.engine.input().release_control("throttle");
    const Vec3 p = bike().transform().position();
    EXPECT_GT(p.z, -25.0f);
    EXPECT_GT(p.y, 0.0f);
    EXPECT_LT(p.y, 2.0f);
}

// A harbour ramp is a real slope: ridden at speed, the bike leaves it and flies.
TEST_F(GameplayScene, TheBikeJumpsFromARamp) {
    ASSERT_TRUE(game_content().city.plan.has_value());
    const City& city = generated_city(*game_content().city.plan);
    ASSERT_FALSE(city.ramps.empty());
    const Ramp& ramp = city.ramps.front();
    bike().transform().set_position({ramp.base.x, 0.8f, ramp.base.z - 20});
    bike().transform().set_rotation(Quat::identity());
    bike().get_component<Rigidbody>()->set_velocity({0, 0, 25});
    w.engine.input().set_control("throttle", 1);
    auto* controller = bike().get_component<MotorbikeController>();
    double flight = 0, longest = 0, highest = 0;
    for (int i = 0; i < 250; ++i) {
        w.step(1, 0.02);
        flight = controller->grounded() ? 0 : flight + 0.02;
        longest = std::max(longest, flight);
        highest = std::max(highest, static_cast<double>(bike().transform().position().y));
    }
    w.engine.input().release_control("throttle");
    EXPECT_GE(longest, 0.5);
    EXPECT_GT(highest, ramp.height);
}

// The canal's walls cannot be climbed, so its banks are railed off away from the bridges.
TEST_F(GameplayScene, TheCanalRailingKeepsTheBikeOnTheBank) {
    const City& city = generated_city(*game_content().city.plan);
    bike().transform().set_position({1050, 0.8f, city.water_min.y - 12});
    bike().transform().set_rotation(Quat::identity());
    bike().get_component<Rigidbody>()->set_velocity({0, 0, 15});
    w.run_for(3.0, 0.02);
    const Vec3 p = bike().transform().position();
    EXPECT_LT(p.z, city.water_min.y + 0.5f);
    EXPECT_GT(p.y, -1.0f);
}

// The dial reads the bike in use: neutral at rest, then its speed and a gear under way.
TEST_F(GameplayScene, TheSpeedometerShowsTheSpeedAndGearOfTheBikeInUse) {
    auto shown = [&](const char* name) { return w.find(name)->get_component<Text>()->text; };
    EXPECT_EQ(shown("SpeedText"), "0");
    EXPECT_EQ(shown("GearText"), "N");
    w.engine.input().set_control("throttle", 1);
    w.run_for(2.0, 0.02);
    const auto* bike_control = bike().get_component<MotorbikeController>();
    EXPECT_GT(bike_control->speed, 20);
    // Road speed in km/h: the body's m/s times 3.6, not the game's own speed figure.
    const float kmh = bike().get_component<Rigidbody>()->velocity().length() * 3.6f;
    EXPECT_NEAR(std::stoi(shown("SpeedText")), kmh, 1.5f);
    EXPECT_EQ(shown("SpeedUnitText"), "km/h");
    // The first bike, a scooter, has a single ratio.
    EXPECT_EQ(bike_control->tuning.gears, 1);
    EXPECT_EQ(shown("GearText"), "D");
    EXPECT_GT(w.find("RevBar")->get_component<Image>()->fill_amount(), 0.1f);
    w.engine.input().release_control("throttle");
}

// The bike in use loops its class's engine note through the effects mixer; the note plays
// faster as the revs climb.
TEST_F(GameplayScene, TheEngineNoteRisesWithTheRevs) {
    // The loop does not stop at the first match, so it keeps the last voice whose clip name starts
    // with "Engine ". The pointer is then read again after each step to follow the voice's current
    // pitch.
    const NullAudio::Played* note = nullptr;
    for (const auto& p : audio.played())
        if (p.clip.rfind("Engine ", 0) == 0) note = &p;
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->loop);
    EXPECT_EQ(note->mixer, "SFX");
    EXPECT_TRUE(audio.is_playing(note->voice));
    EXPECT_NEAR(note->pitch, 1.0f, 0.05f);  // idling
    const auto* bike_control = bike().get_component<MotorbikeController>();
    w.engine.input().set_control("throttle", 1);
    float last_pitch = note->pitch, last_rpm = bike_control->gear_state().rpm;
    // A rise counts from 0.0001 up, while a fall counts only beyond 0.3. Small dips are thus
    // ignored, but the sudden drop of an upshift would show.
    int rises = 0, falls = 0;
    // 150 steps of 0.02 s make 3 seconds of full throttle.
    for (int i = 0; i < 150; ++i) {
        w.step(1, 0.02);
        const float rpm = bike_control->gear_state().rpm;
        // The pitch is held to the revs only on steps where they climb; it may ease off when they
        // do.
        if (rpm > last_rpm) {
            EXPECT_GE(note->pitch, last_pitch) << i;
        }
        rises += note->pitch > last_pitch + 1e-4f;
        falls += note->pitch < last_pitch - 0.3f;
        last_pitch = note->pitch;
        last_rpm = rpm;
    }
    w.engine.input().release_control("throttle");
    EXPECT_GT(rises, 50);
    EXPECT_EQ(falls, 0);  // the first bike, a scooter, has a single ratio
    // Pitch is the revs divided by the idle revs, so it is 1 at idle. With an idle of 1500, for
    // example, 4500 rpm would play at 3 times the speed.
    EXPECT_NEAR(note->pitch, last_rpm / bike_control->tuning.idle_rpm, 0.01f);
    EXPECT_GT(note->pitch, 2.5f);
}

// Wind rises with speed; the tyres sing only with full steering at speed.
TEST_F(GameplayScene, WindAndTyresFollowTheRide) {
    // Returns the first voice playing that clip, or null. The return type is spelled out because a
    // pointer and nullptr would not deduce to one type.
    auto voice = [&](const char* clip) -> const NullAudio::Played* {
        for (const auto& p : audio.played())
            if (p.clip == clip) return &p;
        return nullptr;
    };
    const auto* wind = voice("Wind");
    const auto* tyres = voice("TyreSqueal");
    ASSERT_TRUE(wind && tyres);
    EXPECT_TRUE(wind->loop && tyres->loop);
    EXPECT_EQ(wind->mixer, "SFX");
    // Both voices loop from the start and are driven by volume alone, so silence here means volume
    // 0, not a stopped voice.
    EXPECT_FLOAT_EQ(wind->volume, 0);
    w.engine.input().set_control("throttle", 1);
    w.run_for(3.0, 0.02);
    // Kept by value, since the voice's own volume changes as the ride goes on and the last check
    // needs the figure at speed.
    const float fast_wind = wind->volume;
    EXPECT_GT(fast_wind, 0.01f);  // a scooter at 60: a light breeze
    EXPECT_FLOAT_EQ(tyres->volume, 0);
    // The throttle is still held, so full steering is the only thing that changes between the
    // silent tyres and the squeal.
    w.engine.input().set_control("steer", 1);
    w.run_for(0.3, 0.02);
    EXPECT_GT(tyres->volume, 0.1f);
    w.engine.input().release_control("steer");
    w.engine.input().release_control("throttle");
    w.engine.input().set_control("brake", 1);
    w.run_for(3.0, 0.02);
    w.engine.input().release_control("brake");
    EXPECT_FLOAT_EQ(tyres->volume, 0);
    // Three seconds of braking must bring the wind below a quarter of its level at speed.
    EXPECT_LT(wind->volume, fast_wind / 4);
}

// A bike ridden into a building goes down with one crash through the effects mixer.
TEST_F(GameplayScene, ACrashIsHeardOnceThroughTheEffects) {
    EXPECT_EQ(audio.count("Crash"), 0);
    const auto* bike_control = bike().get_component<MotorbikeController>();
    bike().transform().set_position({-60, 0.8f, -100});
    bike().transform().set_rotation(Quat::identity());
    w.engine.input().set_control("throttle", 1);
    for (int i = 0; i < 400 && !bike_control->down(); ++i) w.step(1, 0.02);
    w.engine.input().release_control("throttle");
    ASSERT_TRUE(bike_control->down());
    w.run_for(1.0, 0.02);
    EXPECT_EQ(audio.count("Crash"), 1);
    for (const auto& p : audio.played())
        if (p.clip == "Crash") {
            EXPECT_EQ(p.mixer, "SFX");
        }
}

TEST_F(GameplayScene, TheCheckpointMissionRunsFromItsZoneToItsReward) {
    w.prefs().set_int("Cash", 50);
    offer("MissionZone0");
    EXPECT_TRUE(active("MissionInfoPanel"));
    EXPECT_EQ(w.find("MissionTitleText")->get_component<Text>()->text, "City Loop");
    EXPECT_FALSE(active("FadeInScreen"));  // hidden again by the scene
    ASSERT_TRUE(w.press("AcceptMission"));
    w.run_for(1.0, 0.02);
    ASSERT_TRUE(MissionManager::Instance->IsInMission);
    EXPECT_EQ(Mission2DArrowDirection::Instance->target.get(), w.find("Mission0Checkpoint0"));

    for (int i = 0; i < 4; ++i) {
        const std::string cp = "Mission0Checkpoint" + std::to_string(i);
        ride_into(cp.c_str());
        EXPECT_FALSE(active(cp.c_str())) << cp;
    }
    EXPECT_TRUE(active("MissionCompletePopup"));
    w.run_for(2.5, 0.02);
    EXPECT_FALSE(active("MissionCompletePopup"));
    EXPECT_TRUE(active("MissionCompletePanel"));
    EXPECT_EQ(w.prefs().get_int("Cash", 0), 650);
    EXPECT_EQ(w.find("CashWonText")->get_component<Text>()->text, "+600");
    EXPECT_EQ(w.find("CashText0")->get_component<Text>()->text, "650");

    ASSERT_TRUE(w.press("Continue"));
    w.run_for(1.0, 0.02);
    EXPECT_FALSE(active("MissionCompletePanel"));
    EXPECT_TRUE(active("MissionsContainer"));
    EXPECT_FALSE(Mission2DArrowDirection::Instance->target);
    EXPECT_TRUE(bike().get_component<MotorbikeController>()->player_control);
}

TEST_F(GameplayScene, DecliningAnOfferRidesOnAndReArmsTheZones) {
    offer("MissionZone2");
    ASSERT_TRUE(active("MissionInfoPanel"));
    ASSERT_TRUE(w.press("DeclineMission"));
    EXPECT_FALSE(active("MissionInfoPanel"));
    EXPECT_TRUE(bike().get_component<MotorbikeController>()->player_control);
    w.run_for(8.5, 0.05);
    EXPECT_TRUE(active("MissionsContainer"));
    // The bike came to rest inside the zone: re-arming does not offer the mission again.
    w.run_for(2.0, 0.05);
    EXPECT_TRUE(active("MissionsContainer"));
    EXPECT_FALSE(active("MissionInfoPanel"));
}

// The ride's bikes are the content's list, in its order; the garage reads the same list, so a
// bike index names the same bike in both scenes.
TEST_F(GameplayScene, RidesTheContentsBikesInItsOrder) {
    // Compares name, top speed and mass index by index, so a reordered list fails even when it
    // holds the same bikes.
    const auto& bikes = game_content().bikes;
    ASSERT_FALSE(bikes.empty());
    for (std::size_t i = 0; i < bikes.size(); ++i) {
        GameObject* g = w.find("Vehicle" + std::to_string(i));
        ASSERT_TRUE(g) << i;
        const auto& t = g->get_component<MotorbikeController>()->tuning;
        EXPECT_EQ(t.name, bikes[i].name);
        EXPECT_FLOAT_EQ(t.top_speed, bikes[i].tuning.top_speed);
        EXPECT_FLOAT_EQ(t.mass, bikes[i].tuning.mass);
    }
    // The name one past the end must not exist, which rules out extra bikes in the scene.
    EXPECT_FALSE(w.find("Vehicle" + std::to_string(bikes.size())));
}

// The city's helpers run: the helicopter's rotor turns, and each zone's sign turns to the camera.
TEST_F(GameplayScene, TheRotorTurnsAndZoneSignsFaceTheCamera) {
    GameObject* rotor = w.find("HeliWings");
    ASSERT_TRUE(rotor);
    const Vec3 before = rotor->transform().right();
    w.run_for(0.1, 0.02);
    // Turning 72 degrees leaves a dot product of about 0.31, well under the limit; a rotor at rest
    // would give 1.
    EXPECT_LT(dot(before, rotor->transform().right()), 0.9f);  // 72 degrees in 0.1 s

    GameObject* zone = w.find("MissionZone0");
    GameObject* cam = w.find("Main Camera");
    ASSERT_TRUE(zone && cam);
    GameObject* sign = zone->find_child("ZoneSign");
    ASSERT_TRUE(sign);
    // Height is dropped from both directions because the sign is only expected to turn about the
    // vertical axis. A dot product of 0.99 allows about 8 degrees of error.
    Vec3 to_camera = cam->transform().position() - sign->transform().position();
    to_camera.y = 0;
    Vec3 facing = sign->transform().forward();
    facing.y = 0;
    EXPECT_GT(dot(to_camera.normalized(), facing.normalized()), 0.99f);
}

// Every zone stands out down the street: a ring on the ground and a see-through column of light,
// both unlit, and a sign with its mission's icon; the compass and the map show the same icon.
TEST_F(GameplayScene, EveryZoneHasItsRingColumnAndMissionIcon) {
    const auto& missions = game_content().missions;
    ASSERT_FALSE(missions.empty());
    for (std::size_t i = 0; i < missions.size(); ++i) {
        SCOPED_TRACE("zone " + std::to_string(i) + " (" + missions[i].kind + ")");
        GameObject* zone = w.find("MissionZone" + std::to_string(i));
        ASSERT_TRUE(zone);
        const std::string_view icon = mission_icon(missions[i].kind);
        EXPECT_FALSE(icon.empty());
        ASSERT_TRUE(zone->get_component<NavigationMarker>());
        EXPECT_EQ(zone->get_component<NavigationMarker>()->icon, icon);
        for (const char* part : {"ZoneRing", "ZoneColumn"}) {
            GameObject* g = zone->find_child(part);
            ASSERT_TRUE(g) << part;
            const auto* r = g->get_component<MeshRenderer>();
            ASSERT_TRUE(r && r->material) << part;
            EXPECT_TRUE(r->material->unlit) << part;
        }
        EXPECT_LT(zone->find_child("ZoneColumn")->get_component<MeshRenderer>()->material->color.a, 1.0f);
        GameObject* sign = zone->find_child("ZoneSign");
        ASSERT_TRUE(sign);
        GameObject* face = sign->find_child("ZoneIcon");
        ASSERT_TRUE(face);
        const TexturePtr picture = face->get_component<MeshRenderer>()->material->texture;
        ASSERT_TRUE(picture && picture->valid());
        EXPECT_EQ(picture, icons.picture(icon));
    }
}

}  // namespace
}  // namespace pc::test
