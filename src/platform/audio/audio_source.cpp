/*
 * Keeps the ids of the voices it started and passes changes on to the audio service, which is
 * looked up afresh on each call. The main voice has one id that play replaces and stop clears,
 * while one-shots collect in a list. Disabling or destroying the component silences both.
 */
#include "platform/audio/audio_source.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"

#include <algorithm>
#include <cmath>

namespace pc {

void AudioSource::play() {
    Audio* a = audio();
    if (!a) return;
    // Stopped before the clip is checked, so a play without a clip also ends the old sound.
    if (voice_ != kNoVoice) a->stop(voice_);
    voice_ = kNoVoice;
    if (!clip || clip->empty()) {
        log_warning("Audio source on {} has no clip to play", game_object().name());
        return;
    }
    voice_ = a->play({clip, clamped_volume(1.0f), loop, output, pitch, pan});
}

void AudioSource::set_volume(float value) {
    // Stored first because clamped_volume reads the field.
    volume = value;
    if (Audio* a = audio(); a && voice_ != kNoVoice) a->set_volume(voice_, clamped_volume(1.0f));
}

void AudioSource::set_pitch(float value) {
    pitch = value;
    if (Audio* a = audio(); a && voice_ != kNoVoice) a->set_pitch(voice_, value);
}

void AudioSource::set_pan(float value) {
    pan = value;
    if (Audio* a = audio(); a && voice_ != kNoVoice) a->set_pan(voice_, value);
}

void AudioSource::stop() {
    Audio* a = audio();
    if (a && voice_ != kNoVoice) a->stop(voice_);
    voice_ = kNoVoice;
}

bool AudioSource::is_playing() const {
    Audio* a = audio();
    return a && voice_ != kNoVoice && a->is_playing(voice_);
}

void AudioSource::play_one_shot(const AudioClipPtr& one_shot, float volume_scale) {
    Audio* a = audio();
    if (!a) return;
    if (!one_shot || one_shot->empty()) {
        log_warning("Audio source on {}: one-shot without a clip", game_object().name());
        return;
    }
    // Forget finished one-shots so the list stays as short as what is audible.
    std::erase_if(one_shots_, [a](VoiceId v) { return !a->is_playing(v); });
    // One-shots ignore the source's pitch, and later volume or pan changes do not reach them.
    VoiceId v = a->play({one_shot, clamped_volume(volume_scale), false, output, 1.0f, pan});
    if (v != kNoVoice) one_shots_.push_back(v);
}

void AudioSource::on_enable() {
    if (play_on_awake && clip) play();
}

void AudioSource::on_disable() {
    Audio* a = audio();
    if (a)
        for (VoiceId v : one_shots_) a->stop(v);
    one_shots_.clear();
    stop();
}

// Harmless after an earlier disable, which leaves no ids behind.
void AudioSource::on_destroy() { on_disable(); }

Audio* AudioSource::audio() const { return engine().service<Audio>(); }

float AudioSource::clamped_volume(float scale) const {
    float v = volume * scale;
    // NaN is caught separately because clamp would let it through; a volume of 0.8 scaled by 2
    // gives 1.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace pc
