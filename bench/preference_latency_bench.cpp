#include "backends/sqlite/sqlite_prefs.hpp"
#include "platform/frame_stats.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace pc {
namespace {

// One preference write as the game thread sees it, on a real file: the counters give the
// tail a frame would feel, which an average hides.
void BM_PreferenceWriteLatency(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "pellacourt-bench-pref-latency";
    std::filesystem::remove_all(dir);
    {
        auto prefs = SqlitePrefs::open(dir / "prefs.sqlite3");
        if (!prefs) {
            state.SkipWithError("no preference store");
            return;
        }
        FrameStats stats;
        int i = 0;
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            prefs->set_int("Cash", ++i);
            stats.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        // FrameStats keeps milliseconds; the counters are in microseconds.
        state.counters["p50_us"] = stats.percentile(50) * 1000;
        state.counters["p99_us"] = stats.percentile(99) * 1000;
        state.counters["max_us"] = stats.max() * 1000;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferenceWriteLatency)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace pc
