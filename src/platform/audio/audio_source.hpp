#pragma once

#include "platform/audio/audio.hpp"
#include "platform/component.hpp"

#include <vector>

namespace pc {

// Plays clips on the engine's audio service: one main voice (play/stop, optionally looping)
// and any number of overlapping one-shots. Without an audio service it stays silent.
class AudioSource final : public Component {
public:
    AudioClipPtr clip;
    AudioMixerPtr output;
    float volume = 1.0f;
    bool loop = false;
    bool play_on_awake = false;
    float pitch = 1.0f;
    float pan = 0.0f;  // -1 left .. 1 right, for the main voice and the one-shots

    void play();
    void stop();
    [[nodiscard]] bool is_playing() const;
    // Change the main voice while it plays, as well as the next play.
    void set_volume(float value);
    void set_pitch(float value);
    void set_pan(float value);
    // Plays on top of whatever this source plays, at volume × volume_scale.
    void play_one_shot(const AudioClipPtr& one_shot, float volume_scale = 1.0f);

private:
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    [[nodiscard]] Audio* audio() const;
    [[nodiscard]] float clamped_volume(float scale) const;

    VoiceId voice_ = kNoVoice;
    std::vector<VoiceId> one_shots_;
};

}  // namespace pc
