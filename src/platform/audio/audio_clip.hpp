#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pc {

// A sound held as mono PCM samples in -1..1.
struct AudioClip {
    std::string name;
    int sample_rate = 44100;
    std::vector<float> samples;

    [[nodiscard]] double length_seconds() const {
        return sample_rate > 0 ? static_cast<double>(samples.size()) / sample_rate : 0.0;
    }
    [[nodiscard]] bool empty() const { return samples.empty() || sample_rate <= 0; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace pc
