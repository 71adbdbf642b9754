/*
 * Keeps one sound manager alive across scene loads and routes volumes and one-shot sounds through
 * it. A volume change goes to the mixer in decibels and to the preference store as a slider
 * position, from which start() restores it on the next run.
 */
#include "core/sound_manager.hpp"

#include "menu/mainmenu_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"

#include <cmath>

namespace pc {

namespace {
// A preference key. The mixer parameter kMusicVolumeParameter has the same text but is a separate
// name.
constexpr std::string_view kMusicVolumeKey = "MusicVolume";
constexpr std::string_view kSFXVolumeKey = "SFXVolume";
constexpr float kDefaultMusicVolume = 0.3f;
constexpr float kDefaultSFXVolume = 1.0f;
}  // namespace

void SoundManager::awake() {
    if (Instance) {
        // Tells start() to leave the preferences and mixers alone if it still runs on the object
        // being destroyed.
        duplicate_ = true;
        engine().destroy(game_object());
        return;
    }
    Instance = this;
    engine().keep_alive(game_object());
}

void SoundManager::start() {
    if (duplicate_) return;
    // A garage request left over from an earlier run must not open the garage now.
    engine().prefs().set_int("OpenGarage", 0);
    // Brings the mixers in line with the stored volumes. This also writes the value back, so a
    // default gets stored on the first run.
    UpdateSFXVolume(SFXVolume());
    UpdateMusicVolume(MusicVolume());
    // The menu may not exist yet or at all; when it does, its sliders are refreshed after both
    // volumes are set.
    if (auto* menu = MainmenuManager::Instance.get()) menu->UpdateSoundSliders();
}

float SoundManager::MusicVolume() const {
    return engine().prefs().get_float(kMusicVolumeKey, kDefaultMusicVolume);
}
void SoundManager::MusicVolume(float v) { engine().prefs().set_float(kMusicVolumeKey, v); }
float SoundManager::SFXVolume() const { return engine().prefs().get_float(kSFXVolumeKey, kDefaultSFXVolume); }
void SoundManager::SFXVolume(float v) { engine().prefs().set_float(kSFXVolumeKey, v); }

void SoundManager::PlayClickSoundEffect() { play(ClickSoundEffect); }
void SoundManager::PlayPurchasedSuccessfulSoundEffect() { play(PurchasedSuccessfulSoundEffect); }
void SoundManager::PlayPurchasedFailedSoundEffect() { play(PurchasedFailedSoundEffect); }
void SoundManager::PlayIncreaseCashSoundEffect() { play(IncreaseCashSoundEffect); }
void SoundManager::PlayCameraMoveSoundEffect() { play(cameraMoveSoundEffect); }
void SoundManager::PlayMissionFailedSoundEffect() { play(MissionFailedSoundEffect); }
void SoundManager::PlayMissionCompleteSoundEffect() { play(MissionCompleteSoundEffect); }
void SoundManager::PlayEnablePanelSoundEffect() { play(EnablePanelSoundEffect); }
void SoundManager::PlayStartSoundEffect() { play(StartSoundEffect); }

void SoundManager::UpdateMusicVolume(float volume) {
    if (MusicAudioMixer)
        MusicAudioMixer->set_float(kMusicVolumeParameter, VolumeToDecibels(volume));
    else
        log_warning("SoundManager has no music mixer");
    // Stored even when there is no mixer, so the player's choice is kept.
    MusicVolume(volume);
}

void SoundManager::UpdateSFXVolume(float volume) {
    if (SFXAudioMixer)
        SFXAudioMixer->set_float(kSFXVolumeParameter, VolumeToDecibels(volume));
    else
        log_warning("SoundManager has no effects mixer");
    SFXVolume(volume);
}

// Full volume 1 gives 0 dB, and the default music volume 0.3 gives about -10.5 dB. The negated
// test also sends NaN to the floor.
float SoundManager::VolumeToDecibels(float volume) {
    if (!(volume > 0.0f)) return AudioMixer::kMinDecibels;
    return 20.0f * std::log10(volume);
}

// The Play... methods all end here, so a missing effects source costs a warning and the sound,
// nothing more.
void SoundManager::play(const AudioClipPtr& clip) {
    if (AudioSource* source = SFXAudioSource.get())
        source->play_one_shot(clip);
    else
        log_warning("SoundManager has no effects source");
}

}  // namespace pc
