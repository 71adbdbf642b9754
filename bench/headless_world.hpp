#pragma once

#include "backends/bullet/bullet_physics.hpp"
#include "backends/headless/null_audio.hpp"
#include "backends/sqlite/sqlite_prefs.hpp"
#include "content/game_audio.hpp"
#include "content/scenes.hpp"
#include "core/user_profile_manager.hpp"
#include "platform/engine.hpp"

#include <memory>

namespace pc::bench {

// The game as its headless run builds it, up to loading a scene: a profile in memory, silent
// audio, Bullet, the profile and sound managers and every scene registered. The audio outlives
// the engine, whose sources stop their voices on the way out; the physics goes first.
class HeadlessWorld {
public:
    HeadlessWorld() {
        engine.set_prefs(*prefs);
        engine.set_service<Audio>(&audio);
        engine.add_system(audio);
        physics = std::make_unique<BulletPhysics>(engine);
        engine.create("UserProfileManager").add_component<UserProfileManager>();
        create_sound_manager(engine);
        register_scenes(engine.scenes());
    }
    ~HeadlessWorld() {
        physics.reset();
        engine.remove_system(audio);
    }
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open_in_memory();
    NullAudio audio;
    Engine engine;
    std::unique_ptr<BulletPhysics> physics;
};

}  // namespace pc::bench
