#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_mixer.hpp"

#include <cstdint>

namespace pc {

using VoiceId = std::uint64_t;
inline constexpr VoiceId kNoVoice = 0;

// One sound to start: a clip through a mixer (none: straight to the output).
struct VoiceRequest {
    AudioClipPtr clip;
    float volume = 1.0f;
    bool loop = false;
    AudioMixerPtr mixer;
};

// The audio device as the engine sees it. Reached as engine.service<Audio>(); main thread.
class Audio {
public:
    virtual ~Audio() = default;
    // Starts a voice; kNoVoice when the clip is empty.
    virtual VoiceId play(const VoiceRequest& request) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void set_volume(VoiceId voice, float volume) = 0;
    [[nodiscard]] virtual bool is_playing(VoiceId voice) const = 0;
    // The global pause: every voice holds its place and the output is silent.
    virtual void set_paused(bool paused) = 0;
    [[nodiscard]] virtual bool paused() const = 0;
};

} // namespace pc
