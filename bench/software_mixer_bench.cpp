#include "backends/mix/software_mixer.hpp"
#include "content/game_audio.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace pc {
namespace {

// One device callback (1024 stereo frames at 44.1 kHz, 23 ms of sound) with the music loop
// and state.range(0) overlapping effects. The callback must stay far below 23 ms.
void BM_MixerCallback(benchmark::State& state) {
    const GameAudio& a = game_audio();
    SoftwareMixer mixer(44100, 2);
    mixer.play({a.music_loop, 1.0f, true, a.music_mixer});
    for (int i = 0; i < state.range(0); ++i) mixer.play({a.camera_move, 1.0f, true, a.sfx_mixer});
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        mixer.render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixerCallback)->Arg(0)->Arg(8)->Arg(32);

// What a one-shot costs the game thread: queueing it and asking whether it still plays.
void BM_QueueOneShot(benchmark::State& state) {
    const GameAudio& a = game_audio();
    SoftwareMixer mixer(44100, 2);
    std::vector<float> out(256 * 2);
    for (auto _ : state) {
        VoiceId v = mixer.play({a.click, 1.0f, false, a.sfx_mixer});
        benchmark::DoNotOptimize(mixer.is_playing(v));
        state.PauseTiming();
        mixer.render(out.data(), 256);
        mixer.stop(v);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueueOneShot);

}  // namespace
}  // namespace pc
