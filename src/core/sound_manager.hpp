#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/component.hpp"

namespace pc {

class AudioSource;

// Owns the music and effects volumes (stored as slider positions, applied to the mixers
// in decibels) and plays the game's interface and event sounds as overlapping one-shots.
class SoundManager final : public Component {
public:
    static inline Ref<SoundManager> Instance;

    // Exposed parameter names of the two mixers.
    static constexpr std::string_view kMusicVolumeParameter = "MusicVolume";
    static constexpr std::string_view kSFXVolumeParameter = "SFXVolume";

    AudioMixerPtr MusicAudioMixer;
    AudioMixerPtr SFXAudioMixer;
    Ref<AudioSource> SFXAudioSource;
    AudioClipPtr ClickSoundEffect;
    AudioClipPtr PurchasedSuccessfulSoundEffect;
    AudioClipPtr PurchasedFailedSoundEffect;
    AudioClipPtr IncreaseCashSoundEffect;
    AudioClipPtr cameraMoveSoundEffect;
    AudioClipPtr MissionFailedSoundEffect;
    AudioClipPtr MissionCompleteSoundEffect;
    AudioClipPtr EnablePanelSoundEffect;
    AudioClipPtr StartSoundEffect;

    [[nodiscard]] float MusicVolume() const;
    void MusicVolume(float v);
    [[nodiscard]] float SFXVolume() const;
    void SFXVolume(float v);

    void PlayClickSoundEffect();
    void PlayPurchasedSuccessfulSoundEffect();
    void PlayPurchasedFailedSoundEffect();
    void PlayIncreaseCashSoundEffect();
    void PlayCameraMoveSoundEffect();
    void PlayMissionFailedSoundEffect();
    void PlayMissionCompleteSoundEffect();
    void PlayEnablePanelSoundEffect();
    void PlayStartSoundEffect();
    void UpdateMusicVolume(float volume);
    void UpdateSFXVolume(float volume);

    // The mixer setting for a slider position: 20·log10(volume), and silence (the mixer's
    // floor) for 0 or less rather than minus infinity.
    [[nodiscard]] static float VolumeToDecibels(float volume);

private:
    void awake() override;
    void start() override;

    void play(const AudioClipPtr& clip);

    bool duplicate_ = false;
};

}  // namespace pc
