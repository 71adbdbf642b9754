/*
 * Builds the engine that component tests run in and moves it frame by frame. The constructor
 * registers the preferences, application services and model loader before a test can spawn
 * anything. Time passes through step() and run_for(). Of the two ways to use a button, click()
 * goes straight to its handlers, while press() sends pointer input through layout and hit test.
 */
#include "support/test_world.hpp"

#include "backends/gltf/gltf_model_loader.hpp"

#include "platform/ui/button.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "platform/ui/ui_layout.hpp"

namespace pc::test {

TestWorld::TestWorld() : prefs_store(SqlitePrefs::open_in_memory()) {
    engine.set_prefs(*prefs_store);
    engine.set_service<AppServices>(&app);
    // Shared by every test: the shipped models are read once.
    static GltfModelLoader models;
    // The engine gets a pointer; as a function-local static the loader outlives each world that
    // uses it.
    engine.set_service<ModelLoader>(&models);
}

TestWorld::~TestWorld() = default;

GameObject& TestWorld::spawn(std::string name, GameObject* parent) {
    return engine.create(std::move(name), parent);
}

GameObject& TestWorld::spawn_inactive(std::string name, GameObject* parent) {
    GameObject& g = engine.create(std::move(name), parent);
    // Switched off while it has no components yet, so none added later can awake before its fields
    // are set.
    g.set_active(false);
    return g;
}

void TestWorld::step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) engine.frame(dt);
}

void TestWorld::run_for(double seconds, double dt) {
    // The 1e-9 in the loop condition absorbs rounding in the summed frame times, which could
    // otherwise cost one frame too many.
    double start = engine.time().real_time();
    while (engine.time().real_time() - start < seconds - 1e-9) engine.frame(dt);
}

bool TestWorld::click(std::string_view name) {
    GameObject* g = find(name);
    Button* b = g ? g->get_component<Button>() : nullptr;
    return b && b->click();
}

bool TestWorld::press(std::string_view name) {
    GameObject* g = find(name);
    Button* b = g ? g->get_component<Button>() : nullptr;
    if (!b || !b->accepts_input()) return false;
    // A player's click: down and up at the control's centre, through the UI's hit test.
    constexpr int kWidth = 1920, kHeight = 1080;
    auto nodes = layout_ui(engine, kWidth, kHeight);
    const UiNode* node = nullptr;
    for (const UiNode& n : nodes)
        if (n.object == g) node = &n;
    if (!node || UiEventSystem::control_at(nodes, node->center()) != g) return false;
    UiEventSystem ui;
    Input& in = engine.input();
    // Down and up each get an input frame of their own, so the UI processes the press before the
    // release.
    for (bool down : {true, false}) {
        in.begin_frame();
        in.mouse_move(node->center(), {});
        in.mouse_button_event(Input::kPrimaryButton, down);
        ui.process(engine, kWidth, kHeight);
    }
    return true;
}

}  // namespace pc::test
