#include "content/content_data.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

namespace pc {
namespace {

namespace fs = std::filesystem;

// What the screens' layouts add to the start-up: reading and checking menu_layout.json and
// hud_layout.json (with texts.json, which their captions are checked against), the rest of the
// content left out. Against BM_ContentLoad, the whole shipped folder. Run from an optimised build:
//   pellacourt_bench --benchmark_filter=Content
void BM_LayoutsLoad(benchmark::State& state) {
    const fs::path shipped = default_content_folder();
    const fs::path folder =
        fs::temp_directory_path() / ("pellacourt-layout-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const char* name : {"texts.json", "menu_layout.json", "hud_layout.json"})
        fs::copy_file(shipped / name, folder / name, fs::copy_options::overwrite_existing);
    std::size_t screens = 0;
    for (auto _ : state) {
        GameContent c = load_content(folder);
        screens = c.menu_layout.screens.size() + c.hud_layout.screens.size();
        benchmark::DoNotOptimize(c);
    }
    state.counters["screens"] = static_cast<double>(screens);
    fs::remove_all(folder);
}
BENCHMARK(BM_LayoutsLoad)->Unit(benchmark::kMicrosecond);

void BM_ContentLoad(benchmark::State& state) {
    for (auto _ : state) {
        GameContent c = load_content(default_content_folder());
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_ContentLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pc
