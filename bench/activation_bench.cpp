#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "world/disable_if_far_away.hpp"
#include "world/item_activator.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A city of `n` objects on a 400 m square around a player who rides across it, with the
// activator switching them at 60 m.
struct City {
    pc::Engine engine;
    pc::GameObject* player = nullptr;
    pc::ItemActivator* activator = nullptr;

    City(int n, bool with_registrars) {
        player = &engine.create("Player");
        pc::GameObject& a = engine.create("ItemActivator");
        a.set_active(false);
        activator = &a.add_component<pc::ItemActivator>();
        activator->distanceFromPlayer = 60;
        activator->player = player;
        a.set_active(true);
        engine.frame(kFrame);

        std::uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 400.0f - 200.0f;
        };
        for (int i = 0; i < n; ++i) {
            pc::GameObject& g = engine.create("Prop");
            g.transform().set_position({next(), 0, next()});
            if (with_registrars)
                g.add_component<pc::DisableIfFarAway>();
            else
                activator->addList.push_back(pc::ActivatorItem{&g});
        }
        // Past the registration delay and the merge, into the walk.
        for (int i = 0; i < 20; ++i) frame();
    }

    void frame() {
        pc::Vec3 p = player->transform().position();
        player->transform().set_position({p.x > 200 ? -200 : p.x + 0.5f, 0, 0});
        engine.frame(kFrame);
    }
};

void run(benchmark::State& state, bool with_registrars) {
    City city(static_cast<int>(state.range(0)), with_registrars);
    std::vector<double> ns;
    ns.reserve(1 << 16);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        city.frame();
        auto t1 = std::chrono::steady_clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    std::sort(ns.begin(), ns.end());
    state.counters["median_ns"] = ns[ns.size() / 2];
    state.counters["p99_ns"] = ns[std::min(ns.size() - 1, ns.size() * 99 / 100)];
    state.counters["registered"] = static_cast<double>(city.activator->activatorItems.size());
}

// The pass itself: objects handed to the activator as the registration routine does.
void BM_ActivationFrame(benchmark::State& state) { run(state, false); }
// The same with a DisableIfFarAway on every object, as in the city scene.
void BM_ActivationFrameWithRegistrars(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_ActivationFrame)->Arg(50)->Arg(5000);
BENCHMARK(BM_ActivationFrameWithRegistrars)->Arg(50)->Arg(5000);

}  // namespace
