#include "headless_world.hpp"

#include "content/city/city_generator.hpp"
#include "content/city/city_map.hpp"
#include "content/content_data.hpp"
#include "core/scene_names.hpp"
#include "platform/log.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace pc {
namespace {

// Resident memory of the process, in MiB.
double resident_mib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// The road graph, blocks, buildings and props from the shipped plan.
void BM_CityGenerate(benchmark::State& state) {
    const GameContent& content = game_content();
    if (!content.city.plan) {
        state.SkipWithError("the shipped content has no city plan");
        return;
    }
    std::size_t props = 0;
    for (auto _ : state) {
        City city = generate_city(*content.city.plan);
        props = city.props.size();
        benchmark::DoNotOptimize(city);
    }
    state.counters["props"] = static_cast<double>(props);
}
BENCHMARK(BM_CityGenerate)->Unit(benchmark::kMillisecond);

// The riding HUD's map of the generated city, drawn once as the scene loads.
void BM_CityMapBake(benchmark::State& state) {
    const GameContent& content = game_content();
    if (!content.city.plan) {
        state.SkipWithError("the shipped content has no city plan");
        return;
    }
    const City& city = generated_city(*content.city.plan);
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Texture map = bake_city_map(city, content.city.plan->half_size, size);
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_CityMapBake)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

// Loading the gameplay scene with the whole city, its colliders and traffic, up to its first
// frame; the counter is what the loaded scene adds to the process's resident memory.
void BM_CitySceneLoad(benchmark::State& state) {
    LogCapture quiet;
    double added = 0;
    for (auto _ : state) {
        bench::HeadlessWorld w;
        const double before = resident_mib();
        w.engine.scenes().load(scene_names::kGameplay);
        w.engine.frame(1.0 / 60);
        added = resident_mib() - before;
    }
    state.counters["resident_MiB"] = added;
}
// One iteration: the first load also generates the city, which later loads find cached.
BENCHMARK(BM_CitySceneLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pc
