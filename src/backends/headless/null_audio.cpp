/*
 * Plays voices as bookkeeping alone. play() gives each accepted voice a countdown in voices_ and,
 * when recording, an entry in played_; the setters rewrite that entry, while advance() runs the
 * countdowns. The engine drives it through begin_frame(), which takes the frame number that voices
 * started afterwards are stamped with.
 */
#include "backends/headless/null_audio.hpp"

#include "platform/engine.hpp"

#include <algorithm>

namespace pc {

VoiceId NullAudio::play(const VoiceRequest& request) {
    if (!request.clip || request.clip->empty()) return kNoVoice;
    VoiceId id = next_++;
    voices_[id] = {request.clip->length_seconds(), request.loop};
    if (record_)
        played_.push_back({request.clip->name, request.mixer ? request.mixer->name() : std::string{},
                           request.volume, request.pitch, request.pan, request.loop, id, frame_});
    return id;
}

void NullAudio::stop(VoiceId voice) { voices_.erase(voice); }

void NullAudio::set_volume(VoiceId voice, float volume) {
    // The log is searched, not the live voices, so a change made after the voice ran out still
    // shows.
    for (auto& p : played_)
        if (p.voice == voice) p.volume = volume;
}

void NullAudio::set_pitch(VoiceId voice, float pitch) {
    for (auto& p : played_)
        if (p.voice == voice) p.pitch = pitch;
}

void NullAudio::set_pan(VoiceId voice, float pan) {
    for (auto& p : played_)
        if (p.voice == voice) p.pan = pan;
}

bool NullAudio::is_playing(VoiceId voice) const { return voices_.contains(voice); }

void NullAudio::begin_frame(Engine& engine) {
    frame_ = engine.time().frame_count();
    advance(engine.time().unscaled_delta_time());
}

void NullAudio::advance(double seconds) {
    if (paused_) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        // At 0.4 seconds a frame a one-second clip goes 0.6, 0.2, -0.2 and is dropped on the
        // third; a looping voice leaves through stop() alone.
        if (!v.loop) v.remaining -= seconds;
        it = (!v.loop && v.remaining <= 0) ? voices_.erase(it) : std::next(it);
    }
}

int NullAudio::count(std::string_view clip) const {
    return static_cast<int>(
        std::count_if(played_.begin(), played_.end(), [clip](auto& p) { return p.clip == clip; }));
}

}  // namespace pc
