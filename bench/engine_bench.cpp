/*
 * Times whole engine frames under three standing loads, then single reads and writes of a
 * preference store kept in a real file. Each frame benchmark fills a fresh engine with objects
 * before its timed loop, so only Engine::frame is measured. The in-memory store is declared ahead
 * of the engine that is given it, and is therefore destroyed after it.
 */
#include "backends/sqlite/sqlite_prefs.hpp"
#include "platform/engine.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace pc {
namespace {

// The empty override still has to be called, so the figure is the cost of reaching each component
// and not of any work in it.
class Idle final : public Component {
    void update() override {}
};

class Waiter final : public Component {
public:
    static constexpr std::string_view kLater = "Later";
    Waiter() {
        bind_method(kLater, [] {});
    }
    Routine loop() {
        // At 1/60 s a frame, 1e9 seconds is 6e10 frames, so the wait stays pending through the
        // whole run.
        for (;;) co_await wait_seconds(1e9);
    }
};

void frame_with_idle_components(benchmark::State& state) {
    auto prefs = SqlitePrefs::open_in_memory();
    Engine engine;
    engine.set_prefs(*prefs);
    for (int i = 0; i < state.range(0); ++i) engine.create("o").add_component<Idle>();
    for (auto _ : state) engine.frame(1.0 / 60);
    state.counters["components"] = static_cast<double>(state.range(0));
}
BENCHMARK(frame_with_idle_components)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Components with no per-frame hooks (colliders, labels, markers) leave the passes after their
// first frame, so a city full of them costs nothing per frame.
class Passive final : public Component {};

void frame_with_passive_components(benchmark::State& state) {
    auto prefs = SqlitePrefs::open_in_memory();
    Engine engine;
    engine.set_prefs(*prefs);
    for (int i = 0; i < state.range(0); ++i) engine.create("o").add_component<Passive>();
    // Untimed, so the one frame in which these components still take part in the passes stays out
    // of the figure.
    engine.frame(1.0 / 60);
    for (auto _ : state) engine.frame(1.0 / 60);
}
BENCHMARK(frame_with_passive_components)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void frame_with_pending_calls_and_routines(benchmark::State& state) {
    auto prefs = SqlitePrefs::open_in_memory();
    Engine engine;
    engine.set_prefs(*prefs);
    for (int i = 0; i < 1000; ++i) {
        auto& w = engine.create("w").add_component<Waiter>();
        w.invoke(Waiter::kLater, 1e9);
        w.start_routine(w.loop());
    }
    for (auto _ : state) engine.frame(1.0 / 60);
    // Read after the timed loop, so both counters show what was still waiting at the end.
    state.counters["calls"] = static_cast<double>(engine.invokes().pending_count());
    state.counters["routines"] = static_cast<double>(engine.routines().live_count());
}
BENCHMARK(frame_with_pending_calls_and_routines)->Unit(benchmark::kMicrosecond);

// The path is fixed, so only one may exist at a time: a second constructor would delete the first
// one's directory.
struct PrefsFile {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "pellacourt-bench-prefs";
    std::unique_ptr<SqlitePrefs> prefs;
    PrefsFile() {
        std::filesystem::remove_all(dir);
        prefs = SqlitePrefs::open(dir / "prefs.sqlite3");
    }
    ~PrefsFile() {
        // Members are destroyed after this body, so without the reset the store would still be
        // open while its directory is removed.
        prefs.reset();
        std::filesystem::remove_all(dir);
    }
};

void preference_write(benchmark::State& state) {
    PrefsFile f;
    int i = 0;
    for (auto _ : state) f.prefs->set_int("Cash", ++i);
}
BENCHMARK(preference_write)->Unit(benchmark::kMicrosecond);

void preference_read(benchmark::State& state) {
    PrefsFile f;
    f.prefs->set_int("Cash", 5);
    for (auto _ : state) benchmark::DoNotOptimize(f.prefs->get_int("Cash"));
}
BENCHMARK(preference_read)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pc
