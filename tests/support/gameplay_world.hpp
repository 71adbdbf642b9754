/*
 * Assembles a riding scene for tests and offers short calls to drive and inspect it. The
 * constructor registers audio and physics, then activates the profile and the sound manager at
 * once, while the camera, the vehicle handler and the other managers stay inactive so that a test
 * can still edit their fields. begin() activates those and runs one frame; after that launch(),
 * tap() and steps of `w` move the scene, and active() and played() read the outcome. The raw
 * pointers refer to objects living in `w`.
 */
#pragma once

#include "backends/bullet/bullet_physics.hpp"
#include "backends/headless/null_audio.hpp"
#include "core/sound_manager.hpp"
#include "core/user_profile_manager.hpp"
#include "gameplay/gameplay_manager.hpp"
#include "gameplay/vehicle_gameplay_handler.hpp"
#include "missions/mission_2d_arrow_direction.hpp"
#include "missions/mission_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/collider.hpp"
#include "platform/rigidbody.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/vehicles/follow_camera.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "support/input_feed.hpp"
#include "support/test_world.hpp"

#include <memory>
#include <string>
#include <vector>

namespace pc::test {

// A small gameplay scene on the real physics: the profile, the sound manager with the
// recording audio back-end, the gameplay manager with every panel, a mission manager with
// an empty mission list, the arrow, and one bike on the player's vehicle handler. Gravity is
// off so that a bike given a velocity flies straight through the triggers on its way.
// Fields are set before activation; call begin() once missions and objectives are authored.
struct GameplayWorld {
    // Declaration order matters: `keys` registers with the engine inside `w`, so it must come
    // after `w` and be destroyed before it, and `audio` comes first so that it outlives the engine
    // that refers to it.
    NullAudio audio;
    TestWorld w;
    InputFeed keys{w.engine};
    std::unique_ptr<BulletPhysics> physics;

    UserProfileManager* profile = nullptr;
    SoundManager* sound = nullptr;
    GameplayManager* gm = nullptr;
    MissionManager* missions = nullptr;
    VehicleGameplayHandler* vehicles = nullptr;
    Mission2DArrowDirection* arrow = nullptr;
    MotorbikeController* bike = nullptr;
    Rigidbody* bike_body = nullptr;
    GameObject* bike_object = nullptr;
    GameObject* container = nullptr;
    GameObject* info_panel = nullptr;
    GameObject* pointer = nullptr;

    GameplayWorld() {
        w.engine.set_service<Audio>(&audio);
        w.engine.add_system(audio);
        physics = std::make_unique<BulletPhysics>(w.engine);
        physics->set_gravity({0, 0, 0});

        GameObject& p = w.spawn_inactive("UserProfileManager");
        profile = &p.add_component<UserProfileManager>();
        p.set_active(true);
        build_sound();
        // The bike comes before the managers because build_managers() puts bike_object in the
        // handler's vehicle list.
        build_bike();
        build_managers();
    }
    ~GameplayWorld() {
        // Physics was built on the engine and audio is registered with it, so both are detached
        // here, while `w` is still alive.
        physics.reset();
        w.engine.remove_system(audio);
    }

    // Activates the managers; the first frame then runs their start steps.
    void begin() {
        // Activation follows the order of registration: camera, vehicle handler, gameplay manager,
        // mission manager, arrow. The bike and the missions container are not in the list.
        for (GameObject* g : inactive_roots_) g->set_active(true);
        // With the list emptied, a second begin() activates nothing and just runs one more frame.
        inactive_roots_.clear();
        w.step();
    }

    GameObject& panel(const char* name, bool on = false) {
        GameObject& g = w.spawn(name);
        g.set_active(on);
        return g;
    }
    GameObject* find(const char* name) const { return w.find(name); }
    // False for an object that does not exist as well as for an inactive one.
    [[nodiscard]] bool active(const char* name) const {
        GameObject* g = w.find(name);
        return g && g->active_self();
    }
    [[nodiscard]] int played(const char* clip) const { return audio.count(clip); }

    // A box trigger at `at` of `size`, inactive until the caller activates it.
    GameObject& trigger(const char* name, Vec3 at, Vec3 size = {6, 6, 1}, GameObject* parent = nullptr) {
        GameObject& g = w.spawn_inactive(name, parent);
        g.transform().set_position(at);
        auto& box = g.add_component<BoxCollider>();
        // The default size is only 1 deep along z, the axis launch() flies along: at z = 20 it
        // spans 19.5 to 20.5.
        box.size = size;
        box.set_trigger(true);
        return g;
    }

    // Places the bike and sends it along +z at `speed` m/s; the physics steps do the rest.
    void launch(Vec3 from, float speed) {
        // Sideways and vertical speed are zeroed, so a relaunched bike keeps no drift from an
        // earlier flight. The bike is inactive until the handler has started, which begin() brings
        // about.
        bike_object->transform().set_position(from);
        bike_body->set_velocity({0, 0, speed});
    }

    // A key that goes down for one frame, as a device back-end would report it.
    void tap(const char* key) {
        // The feed presses the key in the frame stepped here and releases it in the next one, so
        // the key is still down when this returns. On a second tap straight after, the queued
        // release is applied before the new press.
        keys.tap(key);
        w.step();
    }

    GameObject& mission_object(const char* name, bool on) {
        GameObject& g = w.spawn(name);
        g.set_active(on);
        return g;
    }

private:
    // Not owned; each entry waits for begin() to activate it.
    std::vector<GameObject*> inactive_roots_;

    void build_sound() {
        GameObject& g = w.spawn_inactive("SoundManager");
        auto sfx = std::make_shared<AudioMixer>("SFX", "SFXVolume");
        auto music = std::make_shared<AudioMixer>("Music", "MusicVolume");
        auto& source = g.add_component<AudioSource>();
        // The source plays through the same mixer object that the manager holds as its SFX mixer.
        source.output = sfx;
        sound = &g.add_component<SoundManager>();
        sound->MusicAudioMixer = music;
        sound->SFXAudioMixer = sfx;
        sound->SFXAudioSource = source;
        // These short names are what played() takes: played("won") counts the mission complete
        // sound.
        sound->ClickSoundEffect = clip("click");
        sound->PurchasedSuccessfulSoundEffect = clip("bought");
        sound->PurchasedFailedSoundEffect = clip("refused");
        sound->IncreaseCashSoundEffect = clip("cash");
        sound->cameraMoveSoundEffect = clip("camera");
        sound->MissionFailedSoundEffect = clip("lost");
        sound->MissionCompleteSoundEffect = clip("won");
        sound->EnablePanelSoundEffect = clip("panel");
        sound->StartSoundEffect = clip("start");
        g.set_active(true);
    }

    static AudioClipPtr clip(std::string name) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        // A tenth of a second of constant level, so the clip is not empty; at a rate of 48000 that
        // is 4800 samples.
        c->set_samples(std::vector<float>(static_cast<std::size_t>(0.1 * c->sample_rate), 0.5f));
        return c;
    }

    void build_bike() {
        GameObject& b = w.spawn_inactive("Bike");
        b.set_tag("Player");
        b.transform().set_position({500, 0, -500});  // clear of every trigger until launched
        bike_body = &b.add_component<Rigidbody>();
        // Off on the body too, so the bike still flies level if a test turns the world's gravity
        // on.
        bike_body->use_gravity = false;
        // At 200 m/s a step of 0.02 s covers 4 m, more than the bike's 2 m length and a default
        // trigger's 1 m depth together, so checks at the end of each step alone could miss the
        // trigger.
        bike_body->collision_detection = CollisionDetection::Continuous;
        auto& box = b.add_component<BoxCollider>();
        box.size = {0.6f, 1.2f, 2.0f};
        bike = &b.add_component<MotorbikeController>();
        bike_object = &b;
        // The handler activates the chosen bike when it starts.
    }

    void build_managers() {
        // Built first because the vehicle handler and the gameplay manager both refer to this one
        // follow camera.
        GameObject& cam = w.spawn_inactive("bikeCamera");
        auto& follow = cam.add_component<FollowCamera>();
        inactive_roots_.push_back(&cam);

        GameObject& v = w.spawn_inactive("VehicleGameplayHandler");
        vehicles = &v.add_component<VehicleGameplayHandler>();
        vehicles->Vehicles.push_back({bike_object, nullptr});
        vehicles->bikeCamera = follow;
        inactive_roots_.push_back(&v);

        GameObject& g = w.spawn_inactive("GameplayManager");
        gm = &g.add_component<GameplayManager>();
        // Panels start hidden unless `true` is passed, as for the game controls, the double reward
        // button and the video image.
        gm->Envirnment = &panel("Envirnment");
        gm->FadeInScreen = &panel("FadeInScreen");
        gm->LoadingScreen = &panel("LoadingScreen");
        gm->MissionCompletePanel = &panel("MissionCompletePanel");
        info_panel = &panel("MissionInfoPanel");
        // The mission manager gets this same panel below, so both managers act on one object.
        gm->MissionInfoPanel = info_panel;
        gm->MissionFailedPanel = &panel("MissionFailedPanel");
        gm->GamePausedPanel = &panel("GamePausedPanel");
        gm->GameControls = &panel("GameControls", true);
        gm->MissionCompletePopup = &panel("MissionCompletePopup");
        gm->MissionFailedPopup = &panel("MissionFailedPopup");
        gm->FuelPanel = &panel("FuelPanel");
        gm->bikeCamera = follow;
        gm->FuelImageFillBar = ui<Image>("FuelImageFillBar");
        gm->DoubleFuelImageFillBar = ui<Image>("DoubleFuelImageFillBar");
        gm->DoubleRewardButton = &panel("DoubleRewardButton", true);
        gm->doublePanel = &panel("doublePanel");
        gm->WatchVideoImage = &panel("WatchVideoImage", true);
        gm->PercentageGroup = &panel("PercentageGroup");
        gm->FuelRemainingTextPercentage = ui<Text>("FuelRemainingTextPercentage");
        gm->DoubleFuelRemainingTextPercentage = ui<Text>("DoubleFuelRemainingTextPercentage");
        gm->CashText = {ui<Text>("CashText0"), ui<Text>("CashText1")};
        inactive_roots_.push_back(&g);

        // Left out of inactive_roots_, so begin() does not activate it itself.
        container = &w.spawn_inactive("MissionsContainer");
        GameObject& m = w.spawn_inactive("MissionManager");
        missions = &m.add_component<MissionManager>();
        missions->MissionsContainer = container;
        missions->MissionTitleText = ui<Text>("MissionTitleText");
        missions->MissionDescriptionText = ui<Text>("MissionDescriptionText");
        missions->WinAmountText = ui<Text>("WinAmountText");
        missions->MissionShortDiscription = ui<Text>("MissionShortDiscription");
        missions->TimmerText = ui<Text>("TimmerText");
        missions->CashWonText = ui<Text>("CashWonText");
        missions->MissionInfoPanel = info_panel;
        inactive_roots_.push_back(&m);

        GameObject& a = w.spawn_inactive("Mission2DArrowDirection");
        a.add_component<Image>();
        arrow = &a.add_component<Mission2DArrowDirection>();
        // The children are spawned under the inactive arrow object, so they come into play with it
        // in begin().
        GameObject& arrow_graphic = w.spawn("Arrow", &a);
        GameObject& label = w.spawn("distance", &a);
        // A separate root, kept in `pointer` so that a test can reach it.
        pointer = &w.spawn("CameraPosition");
        arrow->Arrow = arrow_graphic;
        arrow->distance = label.add_component<Text>();
        arrow->CameraPosition = pointer;
        inactive_roots_.push_back(&a);
    }

    template <class T>
    T* ui(const char* name) {
        // The object is spawned active, and the returned component belongs to it.
        return &w.spawn(name).add_component<T>();
    }
};

}  // namespace pc::test
