#pragma once

#include "backends/sqlite/sqlite_prefs.hpp"
#include "platform/app_services.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace pc::test {

// The smallest world a component test needs: an engine with a real in-memory preference
// store, a captured log and recorded application requests. Objects spawned here live in
// the active scene and get their callbacks at once.
class TestWorld {
public:
    TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;
    ~TestWorld();

    LogCapture log;
    std::unique_ptr<SqlitePrefs> prefs_store;
    RecordingAppServices app;
    Engine engine;

    [[nodiscard]] Prefs& prefs() { return *prefs_store; }
    GameObject& spawn(std::string name, GameObject* parent = nullptr);
    // An inactive object: set its components' fields, then activate it to run awake.
    GameObject& spawn_inactive(std::string name, GameObject* parent = nullptr);

    void step(int frames = 1, double dt = 1.0 / 60.0);
    // Frames of `dt` until `seconds` of real time have passed.
    void run_for(double seconds, double dt = 1.0 / 60.0);

    [[nodiscard]] GameObject* find(std::string_view name) const { return engine.find(name); }
    // Clicks the button on the named object as a player would, at its centre on a 1920 x 1080
    // screen; false when it does not exist, takes no input or something else takes the hit.
    bool press(std::string_view name);
    // Calls the button's handlers directly, for components tested without a screen to click.
    bool click(std::string_view name);
    // Reports `other` entering the trigger on `target`, as the physics step would.
    void trigger_enter(GameObject& target, Collider& other) { target.send_trigger_enter(other); }
};

}  // namespace pc::test
