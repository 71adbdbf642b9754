#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// A mixer group with one exposed volume parameter in decibels. The audio thread reads its
// gain lock-free while the game thread sets the parameter.
class AudioMixer {
public:
    // Attenuation at or below this is silence.
    static constexpr float kMinDecibels = -80.0f;
    static constexpr float kMaxDecibels = 20.0f;

    AudioMixer(std::string name, std::string volume_parameter);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::string& volume_parameter() const { return parameter_; }

    // False (with a log line) for a parameter the mixer does not expose or a NaN value.
    // Values are kept within kMinDecibels..kMaxDecibels.
    bool set_float(std::string_view parameter, float decibels);
    [[nodiscard]] std::optional<float> get_float(std::string_view parameter) const;

    // Linear gain of the current setting; 0 at kMinDecibels.
    [[nodiscard]] float gain() const { return gain_.load(std::memory_order_relaxed); }

    [[nodiscard]] static float decibels_to_gain(float decibels);

private:
    std::string name_;
    std::string parameter_;
    std::atomic<float> decibels_{0.0f};
    std::atomic<float> gain_{1.0f};
};

using AudioMixerPtr = std::shared_ptr<AudioMixer>;

}  // namespace pc
