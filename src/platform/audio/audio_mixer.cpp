/*
 * Keeps a volume setting as decibels for reading back and as linear gain for mixing. The gain is
 * computed when the setting changes, which spares the audio thread the power function. A rejected
 * parameter or value leaves both unchanged.
 */
#include "platform/audio/audio_mixer.hpp"

#include "platform/log.hpp"

#include <algorithm>
#include <cmath>

namespace pc {

AudioMixer::AudioMixer(std::string name, std::string volume_parameter)
    : name_(std::move(name)), parameter_(std::move(volume_parameter)) {}

bool AudioMixer::set_float(std::string_view parameter, float decibels) {
    if (parameter != parameter_) {
        log_warning("Audio mixer {} exposes no parameter {}", name_, parameter);
        return false;
    }
    if (std::isnan(decibels)) {
        log_warning("Audio mixer {}: {} ignored, not a number", name_, parameter);
        return false;
    }
    float db = std::clamp(decibels, kMinDecibels, kMaxDecibels);
    decibels_.store(db, std::memory_order_relaxed);
    gain_.store(decibels_to_gain(db), std::memory_order_relaxed);
    return true;
}

std::optional<float> AudioMixer::get_float(std::string_view parameter) const {
    if (parameter != parameter_) return std::nullopt;
    return decibels_.load(std::memory_order_relaxed);
}

float AudioMixer::decibels_to_gain(float decibels) {
    // Written as a negation so that NaN also gives silence.
    if (!(decibels > kMinDecibels)) return 0.0f;
    // Every 20 dB is a factor of ten: 20 gives 10, 0 gives 1 and -20 gives 0.1.
    return std::pow(10.0f, std::min(decibels, kMaxDecibels) / 20.0f);
}

}  // namespace pc
