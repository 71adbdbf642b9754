#include "headless_world.hpp"

#include "core/scene_names.hpp"
#include "gameplay/gameplay_manager.hpp"
#include "gameplay/vehicle_gameplay_handler.hpp"
#include "missions/checkpoint_handler.hpp"
#include "missions/mission_manager.hpp"
#include "missions/mission_selection_handler.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace pc {
namespace {

// The gameplay scene with its content's missions and five more authored on top (under the
// container, a checkpoint each), the first mission accepted and running with its
// countdown, and the bike riding on full throttle. One iteration is one 60 Hz frame.
void BM_GameplayFrame(benchmark::State& state) {
    LogCapture quiet;  // keeps the frame's log lines off stderr
    bench::HeadlessWorld w;
    Engine& engine = w.engine;
    engine.scenes().load(scene_names::kGameplay);
    engine.frame(1.0 / 60);

    MissionManager& mm = *MissionManager::Instance;
    GameObject& container = *mm.MissionsContainer;
    const int authored = static_cast<int>(mm.Missions.size());
    for (int i = authored; i < authored + 5; ++i) {
        GameObject& zone = engine.create("MissionZone" + std::to_string(i), &container);
        zone.transform().set_position({-250.0f + 20.0f * static_cast<float>(i - authored), 1, 250});
        auto& box = zone.add_component<BoxCollider>();
        box.size = {8, 4, 8};
        box.set_trigger(true);
        zone.add_component<MissionSelectionHandler>().LevelNumber = i;
        GameObject& root = engine.create("Mission" + std::to_string(i) + "Objects");
        root.set_active(false);
        GameObject& cp = engine.create("Mission" + std::to_string(i) + "Checkpoint0", &root);
        auto& cp_box = cp.add_component<BoxCollider>();
        cp_box.size = {12, 6, 2};
        cp_box.set_trigger(true);
        cp.add_component<CheckpointHandler>().IsLastCheckpoint = true;
        MissionManager::MissionInfo m;
        m.MissionTitle = "Extra " + std::to_string(i);
        m.WinAmount = 100 * i;
        m.IsTimeLimited = true;
        m.MissionTime = 120;
        m.EnableObjectsOnMissionStart = {root};
        m.FollowTarget = cp;
        mm.Missions.push_back(std::move(m));
    }
    mm.Missions[0].MissionTime = 1e6f;  // the countdown runs but never ends the mission here
    mm.PlayerEnterInMissionSelection(0);
    mm.AcceptMission();
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60);
    // Ride south, away from the running mission's checkpoints.
    VehicleGameplayHandler::Instance->CurrentPlayer->transform().set_rotation(Quat::euler(0, 180, 0));
    engine.input().set_control("throttle", 1);
    if (!mm.IsInMission || static_cast<int>(mm.Missions.size()) != authored + 5)
        state.SkipWithError("mission did not start");

    for (auto _ : state) engine.frame(1.0 / 60);
    state.counters["missions"] = static_cast<double>(mm.Missions.size());
    state.counters["in_mission"] = mm.IsInMission ? 1 : 0;
}
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace pc
