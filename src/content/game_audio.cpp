/*
 * Synthesises the game's sounds from short lists of notes and hands them to the objects that play
 * them. Everything hangs on game_audio(), which builds one shared set of clips and two mixers on
 * its first call; the builders below take their clips and outputs from it. Bike engine loops are
 * kept apart, in a map inside engine_clip() keyed by voice, because they depend on the bike. The
 * scene builders wire sources and components together, and there the order matters: an object that
 * plays on awake must have its clip and mixer first.
 */
#include "content/game_audio.hpp"

#include "core/sound_manager.hpp"
#include "gameplay/car_engine_note.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/spatial_audio.hpp"
#include "platform/audio/synth.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace pc {

namespace {

// Equal temperament: each semitone multiplies the pitch by the twelfth root of two. So 0 gives 440
// Hz, 12 gives 880 Hz and -9 gives about 261.6 Hz, middle C.
float note_hz(int semitones_from_a4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitones_from_a4) / 12.0f);
}

// The span only points at the caller's braced list, which lives until the end of the full
// expression holding the call; that covers the synthesis, but a span kept for later would dangle.
AudioClipPtr tone(std::string name, std::initializer_list<SynthNote> notes) {
    return synthesize(std::move(name), std::span<const SynthNote>(notes.begin(), notes.size()));
}

// Eight seconds at 120 beats a minute: four chords of one bar each, bass on the beats,
// an arpeggio on the eighths and a soft hat between. Every note ends inside the loop.
AudioClipPtr music_loop() {
    constexpr double kBeat = 0.5;
    // Semitones from A4, root first: C, F, D and E major. The bass relies on the root being at
    // index 0.
    constexpr std::array<std::array<int, 3>, 4> kChords{{{-9, -5, -2}, {-4, 0, 3}, {-7, -3, 0}, {-5, -1, 2}}};
    std::vector<SynthNote> notes;
    for (int bar = 0; bar < 4; ++bar) {
        const auto& chord = kChords[bar];
        double bar_start = bar * 4 * kBeat;
        for (int beat = 0; beat < 4; ++beat) {
            double t = bar_start + beat * kBeat;
            // Two octaves under the chord's root: in the first bar -9 - 24 = -33, about 65.4 Hz.
            float bass = note_hz(chord[0] - 24);
            // Nine tenths of a beat leaves a gap before the next bass note; the last one starts at
            // 7.5 s and ends at 7.95 s, inside the eight seconds.
            notes.push_back({t, kBeat * 0.9, bass, bass, Waveform::Triangle, 0.35f, 0.01, 0.12});
            notes.push_back({t + kBeat / 2, 0.04, 0, 0, Waveform::Noise, 0.05f, 0.002, 0.03});
        }
        for (int eighth = 0; eighth < 8; ++eighth) {
            // The index wraps over three chord notes while the octave changes at the fifth eighth,
            // so the two halves of a bar differ: root, third, fifth, root, then third, fifth,
            // root, third an octave higher.
            float hz = note_hz(chord[static_cast<std::size_t>(eighth % 3)] + (eighth >= 4 ? 12 : 0));
            notes.push_back(
                {bar_start + eighth * kBeat / 2, kBeat / 2 * 0.85, hz, hz, Waveform::Sine, 0.16f, 0.01, 0.1});
        }
    }
    return synthesize("MusicLoop", notes);
}

AudioClipPtr make_engine_clip(const std::string& name, const EngineVoice& v) {
    // A whole number of cycles of the lowest partial (half the firing note), so the loop
    // joins without a click.
    const float low = v.note_hz / 2;
    // Takes the whole number of cycles nearest to half a second. For a 33 Hz note, low is 16.5,
    // 8.25 rounds to 8 cycles, and the clip lasts 8 / 16.5 = 0.485 s. The floor of one cycle keeps
    // a very low note from giving a clip of no length; note_hz must be above zero, as low is the
    // divisor.
    const double seconds = std::max(1.0, std::round(0.5 * low)) / low;
    // The partials are 1, 2, 4 and 6 times low, so each also ends on a whole cycle. A new partial
    // must be a multiple of low as well, or the loop clicks.
    const SynthNote notes[] = {
        {0, seconds, v.note_hz, v.note_hz, Waveform::Saw, v.saw, 0, 0},
        {0, seconds, v.note_hz * 2, v.note_hz * 2, Waveform::Square, v.square, 0, 0},
        {0, seconds, low, low, Waveform::Sine, v.sub, 0, 0},
        {0, seconds, v.note_hz * 3, v.note_hz * 3, Waveform::Triangle, 0.08f, 0, 0},
    };
    return synthesize(name, notes);
}

}  // namespace

AudioClipPtr engine_clip(const EngineVoice& voice) {
    // Bikes of one voice share its clip; made on the main thread only.
    static std::map<EngineVoice, AudioClipPtr> made;
    // The whole voice is the key, so two voices with the same note but another mix get separate
    // clips, though both clips bear the same name.
    if (auto it = made.find(voice); it != made.end()) return it->second;
    return made.emplace(voice, make_engine_clip(fmt::format("Engine {}Hz", voice.note_hz), voice))
        .first->second;
}

namespace {

// Notes with staggered starts play as a tune, and notes with the same start sound together as
// layers.
GameAudio make_game_audio() {
    GameAudio a;
    a.music_mixer = std::make_shared<AudioMixer>("Music", std::string(SoundManager::kMusicVolumeParameter));
    a.sfx_mixer = std::make_shared<AudioMixer>("SFX", std::string(SoundManager::kSFXVolumeParameter));
    a.click = tone("Click", {{0, 0.04, 1800, 1200, Waveform::Square, 0.25f, 0.001, 0.03}});
    a.enable_panel = tone("EnablePanel", {{0, 0.12, 600, 900, Waveform::Sine, 0.4f, 0.005, 0.06}});
    a.purchased_successful =
        tone("PurchasedSuccessful", {{0, 0.1, 660, 660, Waveform::Square, 0.2f},
                                     {0.1, 0.1, 880, 880, Waveform::Square, 0.2f},
                                     {0.2, 0.25, 1320, 1320, Waveform::Square, 0.2f, 0.005, 0.15}});
    // The second note starts at 0.2 s, 0.02 s after the first ends, so the two are heard as
    // separate falling buzzes.
    a.purchased_failed = tone("PurchasedFailed", {{0, 0.18, 220, 200, Waveform::Saw, 0.3f},
                                                  {0.2, 0.3, 180, 150, Waveform::Saw, 0.3f, 0.005, 0.15}});
    a.increase_cash = tone("IncreaseCash", {{0, 0.06, 1568, 1568, Waveform::Triangle, 0.35f},
                                            {0.06, 0.2, 2093, 2093, Waveform::Triangle, 0.35f, 0.003, 0.15}});
    a.camera_move = tone("CameraMove", {{0, 0.6, 0, 0, Waveform::Noise, 0.15f, 0.2, 0.3},
                                        {0, 0.6, 200, 500, Waveform::Sine, 0.2f, 0.2, 0.3}});
    a.mission_failed = tone("MissionFailed", {{0, 0.3, 392, 392, Waveform::Triangle, 0.4f},
                                              {0.3, 0.3, 330, 330, Waveform::Triangle, 0.4f},
                                              {0.6, 0.7, 262, 220, Waveform::Triangle, 0.4f, 0.005, 0.4}});
    a.mission_complete =
        tone("MissionComplete", {{0, 0.15, 523, 523, Waveform::Square, 0.2f},
                                 {0.15, 0.15, 659, 659, Waveform::Square, 0.2f},
                                 {0.3, 0.15, 784, 784, Waveform::Square, 0.2f},
                                 {0.45, 0.6, 1047, 1047, Waveform::Square, 0.2f, 0.005, 0.35}});
    a.start = tone("Start", {{0, 0.5, 300, 1200, Waveform::Saw, 0.25f, 0.01, 0.2},
                             {0, 0.5, 0, 0, Waveform::Noise, 0.08f, 0.01, 0.3}});
    a.chest_collect = tone("ChestCollect", {{0, 0.08, 1047, 1047, Waveform::Sine, 0.35f},
                                            {0.08, 0.08, 1319, 1319, Waveform::Sine, 0.35f},
                                            {0.16, 0.08, 1568, 1568, Waveform::Sine, 0.35f},
                                            {0.24, 0.35, 2093, 2093, Waveform::Sine, 0.35f, 0.003, 0.25}});
    a.music_loop = music_loop();
    a.wind = tone("Wind", {{0, 2.0, 0, 0, Waveform::Noise, 0.5f, 0, 0}});
    // Two close tones beat against each other; whole cycles of both in 0.5 s loop cleanly.
    a.tyre_squeal = tone("TyreSqueal", {{0, 0.5, 1750, 1750, Waveform::Triangle, 0.35f, 0, 0},
                                        {0, 0.5, 1824, 1824, Waveform::Sine, 0.25f, 0, 0}});
    // Made directly rather than through engine_clip(), so it is held here and not in the map of
    // bike voices.
    a.car_engine = make_engine_clip("CarEngine", {33, 0.3f, 0.05f, 0.45f});
    // The thump and its burst of noise start at once; the scrape joins at 0.05 s and lasts until
    // 0.95 s, well after they have ended.
    a.crash = tone("Crash", {{0, 0.25, 120, 40, Waveform::Sine, 0.7f, 0.002, 0.2},
                             {0, 0.35, 0, 0, Waveform::Noise, 0.5f, 0.002, 0.3},
                             {0.05, 0.9, 2400, 1500, Waveform::Saw, 0.08f, 0.02, 0.6},
                             {0.05, 0.9, 0, 0, Waveform::Noise, 0.2f, 0.05, 0.7}});
    // Two square notes a major third apart, as car horns sound, with a hard start.
    a.car_horn = tone("CarHorn", {{0, 0.45, 415, 415, Waveform::Square, 0.22f, 0.005, 0.05},
                                  {0, 0.45, 523, 523, Waveform::Square, 0.18f, 0.005, 0.05}});
    return a;
}

// Expects `g` to be inactive, since the manager's fields are filled only after the component is
// added.
void fill_sound_manager(GameObject& g) {
    const GameAudio& a = game_audio();
    auto& sfx = g.add_component<AudioSource>();
    sfx.output = a.sfx_mixer;
    auto& m = g.add_component<SoundManager>();
    m.MusicAudioMixer = a.music_mixer;
    m.SFXAudioMixer = a.sfx_mixer;
    m.SFXAudioSource = sfx;
    m.ClickSoundEffect = a.click;
    m.PurchasedSuccessfulSoundEffect = a.purchased_successful;
    m.PurchasedFailedSoundEffect = a.purchased_failed;
    m.IncreaseCashSoundEffect = a.increase_cash;
    m.cameraMoveSoundEffect = a.camera_move;
    m.MissionFailedSoundEffect = a.mission_failed;
    m.MissionCompleteSoundEffect = a.mission_complete;
    m.EnablePanelSoundEffect = a.enable_panel;
    m.StartSoundEffect = a.start;
}

// The music has a source of its own, apart from the effects source, so that it can loop through
// the other mixer.
void fill_music(GameObject& music) {
    const GameAudio& a = game_audio();
    auto& src = music.add_component<AudioSource>();
    src.clip = a.music_loop;
    src.output = a.music_mixer;
    src.loop = true;
    src.play_on_awake = true;
}

}  // namespace

// The static is built by whichever call comes first, which waits while all the clips are
// synthesised. make_game_audio() must therefore never call back into this function. The reference
// stays valid until the program exits.
const GameAudio& game_audio() {
    static const GameAudio audio = make_game_audio();
    return audio;
}

GameObject& add_sound_manager(Scene& scene) {
    GameObject& g = scene.create("SoundManager");
    // Must come before any component is added. The music child is created under this inactive
    // parent too, so its play_on_awake waits until the clip, mixer and loop flag are set.
    g.set_active(false);
    fill_sound_manager(g);
    fill_music(scene.create("Music", &g));
    g.set_active(true);
    return g;
}

// Does not switch anything off while it builds. A mission car is built under an objective root
// that is still inactive, so its source has its clip before it wakes.
void add_car_engine_sound(Scene& scene, GameObject& car) {
    GameObject& g = scene.create("EngineSound", &car);
    auto& source = g.add_component<AudioSource>();
    source.clip = game_audio().car_engine;
    source.output = game_audio().sfx_mixer;
    source.loop = true;
    source.play_on_awake = true;
    auto& spatial = g.add_component<SpatialAudio>();
    spatial.volume = 0.6f;
    spatial.far_distance = 120;
    g.add_component<CarEngineNote>();
}

GameObject& create_sound_manager(Engine& engine) { return add_sound_manager(engine.active_scene()); }

}  // namespace pc
