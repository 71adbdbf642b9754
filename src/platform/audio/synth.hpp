#pragma once

#include "platform/audio/audio_clip.hpp"

#include <span>
#include <string>

namespace pc {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// One tone of a synthesised clip: a pitch glide from start_hz to end_hz under an
// attack/release envelope, starting `at` seconds into the clip.
struct SynthNote {
    double at = 0;
    double seconds = 0.1;
    float start_hz = 440;
    float end_hz = 440;
    Waveform wave = Waveform::Sine;
    float level = 0.5f;
    double attack = 0.005;
    double release = 0.05;
};

// Renders the notes, mixed at their offsets, into a mono clip; the clip is as long as the
// last note. Peaks above 1 are scaled down rather than clipped.
[[nodiscard]] AudioClipPtr synthesize(std::string name, std::span<const SynthNote> notes,
                                      int sample_rate = 44100);

}  // namespace pc
