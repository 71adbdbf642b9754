#include "backends/curl/curl_web.hpp"
#include "backends/sqlite/sqlite_prefs.hpp"
#include "crosspromo/qor_manager.hpp"
#include "crosspromo/slot_list.hpp"
#include "platform/engine.hpp"
#include "platform/files.hpp"
#include "platform/log.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace pc {
namespace {

// A served list of `slots` slots over five screens, about 95 bytes a slot.
std::string make_list(int slots) {
    std::string text = "{\"slots\":[";
    for (int i = 0; i < slots; ++i) {
        // Integer division splits the slots into five equal runs in descending screen order: with
        // 1000 slots, 0 to 199 give 5, 200 to 299 and on to 399 give 4, and 999 gives 1.
        const int screen = 5 - i * 5 / slots;
        if (i > 0) text += ',';
        // Doubled braces are fmt's escape for literal ones. Slot 200 of 1000 gets slotid s40,
        // package g0 and image b200, so slot ids and packages repeat while image addresses are
        // unique.
        text += fmt::format(R"({{"slotid":"s{}{}","adurl":"market://details?id=com.velmora.g{}",)"
                            R"("imgurl":"http://127.0.0.1:9/b{}.png?1"}})",
                            screen, i % 10, i % 50, i);
    }
    return text + "]}";
}

void BM_ParseSlotList(benchmark::State& state) {
    const std::string text = make_list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string error;
        auto root = qor::ParseSlotList(text, error);
        benchmark::DoNotOptimize(root);
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseSlotList)->Arg(1000)->Arg(150000)->Unit(benchmark::kMillisecond);

// A cross-promotion manager fetching a list of `range(0)` slots from a file, with frames
// running meanwhile; counts the longest frame until the list was read (or refused).
void BM_LongestFrameWhileASlotListArrives(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / fmt::format("pellacourt-bench-{}", ::getpid());
    fs::create_directories(dir / "files");
    const fs::path list = dir / "1.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(list, std::ios::binary) << make_list(static_cast<int>(state.range(0)));
    double longest_ms = 0;
    for (auto _ : state) {
        LogCapture log;
        auto prefs = SqlitePrefs::open_in_memory();
        Engine engine;
        engine.set_prefs(*prefs);
        LocalFiles files((dir / "files").string());
        CurlWeb web(engine.main_thread());
        engine.set_service<Files>(&files);
        engine.set_service<Web>(&web);
        GameObject& g = engine.create("QOR");
        // Kept inactive until both addresses are set, so the manager isn't activated without them.
        g.set_active(false);
        auto& m = g.add_component<QOR_Manager>();
        m.QOR_AdURL = m.QOR_AdURL_Backscreen = "file://" + list.string();
        g.set_active(true);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < give_up) {
            const auto start = std::chrono::steady_clock::now();
            engine.frame(1.0 / 60.0);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longest_ms = std::max(longest_ms, ms);
            // Both addresses name the same file, so the loop ends when two refusals are logged or
            // both lists are ready. Otherwise the 60-second limit ends it.
            if (log.count("bad slot list") >= 2 || (m.Main_QORReady() && m.Backscreen_QORReady())) break;
            // Sleeps outside the timed span, leaving the transfer time to progress without
            // counting as a frame.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The files and web services are declared after the engine and so destroyed before it;
        // shutting down here happens while both still exist.
        engine.shutdown();
    }
    state.counters["longest_frame_ms"] = longest_ms;
    fs::remove_all(dir);
}
BENCHMARK(BM_LongestFrameWhileASlotListArrives)
    ->Arg(1000)
    ->Arg(4096)
    ->Arg(150000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pc
