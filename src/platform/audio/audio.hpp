#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/audio_pause.hpp"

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
    float pitch = 1.0f;  // playback rate: 2 plays an octave up and twice as fast
    float pan = 0.0f;    // -1 only the left speaker, 1 only the right, 0 both at full level
};

class Engine;

// The audio device as the engine sees it. Reached as engine.service<Audio>(), and as the
// AudioPause service for the global pause; main thread.
class Audio : public AudioPause {
public:
    // Starts a voice; kNoVoice when the clip is empty.
    virtual VoiceId play(const VoiceRequest& request) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void set_volume(VoiceId voice, float volume) = 0;
    virtual void set_pitch(VoiceId voice, float pitch) = 0;
    virtual void set_pan(VoiceId voice, float pan) = 0;
    [[nodiscard]] virtual bool is_playing(VoiceId voice) const = 0;
};

// Makes `audio` the engine's audio service and its global pause; null removes both.
void set_audio_service(Engine& engine, Audio* audio);

}  // namespace pc
