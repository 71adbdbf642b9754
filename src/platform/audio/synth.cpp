/*
 * Renders a list of tones into one mono sample buffer. synthesize sizes the buffer from the latest
 * note end, adds in each note as wave_sample times level times envelope, and scales the result
 * only after everything is mixed. The noise state is shared by all notes of a call, so reordering
 * noise notes changes their samples.
 */
#include "platform/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace pc {

namespace {

// Phase counts cycles, not radians; only its fraction matters. The noise state must never be zero,
// since xorshift would then stay at zero.
float wave_sample(Waveform w, double phase, std::uint32_t& noise) {
    double p = phase - std::floor(phase);
    switch (w) {
        case Waveform::Sine:
            return static_cast<float>(std::sin(2 * std::numbers::pi * p));
        case Waveform::Square:
            return p < 0.5 ? 1.0f : -1.0f;
        case Waveform::Triangle:
            return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        case Waveform::Saw:
            return static_cast<float>(2 * p - 1);
        case Waveform::Noise:
            // xorshift: deterministic, so clips are identical on every run
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            return static_cast<float>(noise) / 2147483648.0f - 1.0f;
    }
    return 0.0f;
}

float envelope(const SynthNote& n, double t) {
    float e = 1.0f;
    if (n.attack > 0 && t < n.attack) e = static_cast<float>(t / n.attack);
    double left = n.seconds - t;
    // Taking the minimum lets attack and release overlap in a short note. With a release of 0.05,
    // 0.025 seconds left caps the level at 0.5.
    if (n.release > 0 && left < n.release)
        e = std::min(e, static_cast<float>(std::max(left, 0.0) / n.release));
    return e;
}

}  // namespace

AudioClipPtr synthesize(std::string name, std::span<const SynthNote> notes, int sample_rate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sample_rate = sample_rate;
    double length = 0;
    for (const SynthNote& n : notes) length = std::max(length, n.at + n.seconds);
    // A hair below the exact end, so 0.1 + 0.2 seconds is not one sample longer than 0.3.
    std::vector<float> wave(static_cast<std::size_t>(std::ceil(length * sample_rate - 1e-6)), 0.0f);
    std::uint32_t noise = 0x9e3779b9u;
    for (const SynthNote& n : notes) {
        auto first = static_cast<std::size_t>(n.at * sample_rate);
        auto count = static_cast<std::size_t>(n.seconds * sample_rate);
        double phase = 0;
        for (std::size_t i = 0; i < count && first + i < wave.size(); ++i) {
            double t = static_cast<double>(i) / sample_rate;
            double hz = n.start_hz + (n.end_hz - n.start_hz) * (t / n.seconds);
            wave[first + i] += wave_sample(n.wave, phase, noise) * n.level * envelope(n, t);
            // Summing per-sample steps keeps the wave continuous while the pitch glides; 440 Hz at
            // 44100 adds about 0.00998 of a cycle.
            phase += hz / sample_rate;
        }
    }
    float peak = 0;
    for (float s : wave) peak = std::max(peak, std::abs(s));
    if (peak > 1.0f)
        for (float& s : wave) s /= peak;
    clip->set_samples(wave);
    return clip;
}

}  // namespace pc
