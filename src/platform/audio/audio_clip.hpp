#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pc {

// A sound held as mono 16-bit PCM: half the memory of float samples, and finer than the
// mixer's output needs. A sample of -32767..32767 stands for -1..1.
struct AudioClip {
    static constexpr float kFullScale = 32767.0f;

    std::string name;
    int sample_rate = 44100;
    std::vector<std::int16_t> samples;

    // Sample `i` as a value in -1..1.
    [[nodiscard]] float sample(std::size_t i) const { return static_cast<float>(samples[i]) / kFullScale; }
    // Takes values in -1..1 (beyond that clipped).
    void set_samples(std::span<const float> values) {
        samples.resize(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            samples[i] =
                static_cast<std::int16_t>(std::lround(std::clamp(values[i], -1.0f, 1.0f) * kFullScale));
    }
    [[nodiscard]] double length_seconds() const {
        return sample_rate > 0 ? static_cast<double>(samples.size()) / sample_rate : 0.0;
    }
    [[nodiscard]] bool empty() const { return samples.empty() || sample_rate <= 0; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace pc
