#include "backends/sqlite/sqlite_prefs.hpp"
#include "content/scenes.hpp"
#include "core/scene_names.hpp"
#include "platform/engine.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "platform/ui/ui_layout.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace pc {
namespace {

// One frame of UI input on the real main menu with the daily reward row open: the layout of
// every shown element, the hit test under the pointer, and the choice of the focus scope with
// its reachable controls. Run from an optimised build:
//   pellacourt_bench --benchmark_filter=UiInput
void BM_UiInputOnTheMenu(benchmark::State& state) {
    auto prefs = SqlitePrefs::open_in_memory();
    Engine engine;
    engine.set_prefs(*prefs);
    prefs->set_int("Bool", 1);
    register_scenes(engine.scenes());
    create_core_services(engine);
    engine.scenes().load(scene_names::kMainMenu);
    for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);
    if (GameObject* daily = engine.find("DailyRewardPanel")) daily->set_active(true);
    UiEventSystem ui;
    engine.input().mouse_move({640, 360}, {});
    for (auto _ : state) ui.process(engine, 1280, 720);
    state.counters["nodes"] = static_cast<double>(layout_ui(engine, 1280, 720).size());
    engine.shutdown();
}
BENCHMARK(BM_UiInputOnTheMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pc
