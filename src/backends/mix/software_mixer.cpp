/*
 * Turns voice requests into mixed, clamped float samples across two threads. The public calls keep
 * live_ up to date and append commands to pending_; render() takes them in order, adds each voice
 * into the output and puts the ids that ran out in finished_. is_playing() collects those ids
 * before it answers, which is how the game side learns that a voice has ended. live_ and voices_
 * each belong to one thread and so are used outside the lock.
 */
#include "backends/mix/software_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

// Rates from a sixteenth to sixteen times; anything else (zero, negative, NaN) plays as is.
double pitch_step(float pitch) { return pitch >= 1.0f / 16 && pitch <= 16 ? pitch : 1.0; }

}  // namespace

SoftwareMixer::SoftwareMixer(int sample_rate, int channels)
    : rate_(std::max(sample_rate, 1)), channels_(std::max(channels, 1)) {}

VoiceId SoftwareMixer::play(const VoiceRequest& request) {
    if (!request.clip || request.clip->empty()) return kNoVoice;
    VoiceId id = next_++;
    // Marked live at once, so is_playing() is true and the setters are accepted before the audio
    // thread has seen the voice.
    live_.insert(id);
    std::lock_guard lock(mutex_);
    pending_.push_back({Command::Kind::Play, id, request});
    return id;
}

void SoftwareMixer::stop(VoiceId voice) {
    // Erasing first means that a second stop, or one for an unknown id, queues nothing.
    if (!live_.erase(voice)) return;
    std::lock_guard lock(mutex_);
    pending_.push_back({Command::Kind::Stop, voice, {}});
}

void SoftwareMixer::set_volume(VoiceId voice, float volume) {
    if (!live_.contains(voice)) return;
    VoiceRequest r;
    r.volume = volume;
    std::lock_guard lock(mutex_);
    pending_.push_back({Command::Kind::Volume, voice, std::move(r)});
}

void SoftwareMixer::set_pitch(VoiceId voice, float pitch) {
    if (!live_.contains(voice)) return;
    VoiceRequest r;
    r.pitch = pitch;
    std::lock_guard lock(mutex_);
    pending_.push_back({Command::Kind::Pitch, voice, std::move(r)});
}

void SoftwareMixer::set_pan(VoiceId voice, float pan) {
    if (!live_.contains(voice)) return;
    VoiceRequest r;
    r.pan = pan;
    std::lock_guard lock(mutex_);
    pending_.push_back({Command::Kind::Pan, voice, std::move(r)});
}

bool SoftwareMixer::is_playing(VoiceId voice) const {
    forget_finished();
    return live_.contains(voice);
}

void SoftwareMixer::forget_finished() const {
    std::vector<VoiceId> gone;
    {
        std::lock_guard lock(mutex_);
        gone.swap(finished_);
    }
    for (VoiceId v : gone) live_.erase(v);
}

void SoftwareMixer::take_commands() {
    {
        std::lock_guard lock(mutex_);
        // inbox_ was left empty by the last call, so the swap empties pending_ and gives it the
        // old storage to refill.
        inbox_.swap(pending_);
    }
    for (Command& c : inbox_) apply(c);
    inbox_.clear();
}

void SoftwareMixer::apply(Command& c) {
    switch (c.kind) {
        case Command::Kind::Play: {
            Voice v{c.id, std::move(c.request)};
            // A 22050 Hz clip at pitch 2 on a 44100 Hz output steps 0.5 * 2 = 1 clip sample per
            // frame.
            v.step = static_cast<double>(v.request.clip->sample_rate) / rate_ * pitch_step(v.request.pitch);
            voices_.push_back(std::move(v));
            break;
        }
        case Command::Kind::Stop:
            // The id does not go to done_: stop() has already taken it out of live_.
            std::erase_if(voices_, [&](const Voice& v) { return v.id == c.id; });
            break;
        case Command::Kind::Volume:
            for (Voice& v : voices_)
                if (v.id == c.id) v.request.volume = c.request.volume;
            break;
        case Command::Kind::Pitch:
            for (Voice& v : voices_)
                if (v.id == c.id)
                    v.step = static_cast<double>(v.request.clip->sample_rate) / rate_ *
                             pitch_step(c.request.pitch);
            break;
        case Command::Kind::Pan:
            for (Voice& v : voices_)
                if (v.id == c.id) v.request.pan = c.request.pan;
            break;
    }
}

void SoftwareMixer::render(float* out, int frames) {
    std::fill(out, out + static_cast<std::size_t>(frames) * channels_, 0.0f);
    take_commands();
    // The commands are taken even so: a stop given during a pause takes effect, and a new voice
    // waits at its start.
    if (paused()) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (mix_voice(*it, out, frames)) {
            ++it;
        } else {
            done_.push_back(it->id);
            it = voices_.erase(it);
        }
    }
    float peak = peak_.load(std::memory_order_relaxed);
    for (std::size_t i = 0, n = static_cast<std::size_t>(frames) * channels_; i < n; ++i) {
        // Voices are summed without a limit, so two at 0.8 make 1.6, which is cut to 1; the peak
        // is measured after the cut.
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
        peak = std::max(peak, std::abs(out[i]));
    }
    peak_.store(peak, std::memory_order_relaxed);
    rendered_.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
    if (!done_.empty()) {
        std::lock_guard lock(mutex_);
        finished_.insert(finished_.end(), done_.begin(), done_.end());
    }
    done_.clear();
}

bool SoftwareMixer::mix_voice(Voice& v, float* out, int frames) const {
    const AudioClip& clip = *v.request.clip;
    const std::size_t count = clip.samples.size();
    const double size = static_cast<double>(count);
    const float gain = v.request.volume * (v.request.mixer ? v.request.mixer->gain() : 1.0f);
    // Panned, the far speaker fades while the near one keeps the full level, so a centred
    // voice sounds as loud as it did before panning was asked for. Channels past the first
    // two (a surround device's) are left as they are.
    const float pan = std::isnan(v.request.pan) ? 0.0f : std::clamp(v.request.pan, -1.0f, 1.0f);
    // Pan 0.5 gives 0.5 on the left and 1 on the right; pan 0 gives 1 on both.
    float side[2] = {std::min(1.0f, 1 - pan), std::min(1.0f, 1 + pan)};
    if (channels_ < 2) side[0] = side[1] = 1;
    for (int f = 0; f < frames; ++f) {
        if (v.position >= size) {
            if (!v.request.loop) return false;
            // Keeping the overshoot holds the loop in time: position 100.5 in a clip of 100
            // samples resumes at 0.5, and a step longer than the clip still lands inside it.
            v.position = std::fmod(v.position, size);
        }
        auto i = static_cast<std::size_t>(v.position);
        double frac = v.position - static_cast<double>(i);
        const float here = clip.sample(i);
        // After the last sample a loop blends into its first and a one-shot into silence, so
        // nothing is read beyond the clip.
        float next = i + 1 < count ? clip.sample(i + 1) : (v.request.loop ? clip.sample(0) : 0.0f);
        float sample = static_cast<float>(here + (next - here) * frac) * gain;
        for (int c = 0; c < channels_; ++c)
            out[static_cast<std::size_t>(f) * channels_ + c] += c < 2 ? sample * side[c] : sample;
        v.position += v.step;
    }
    // A one-shot that ends exactly with the buffer is reported now and not one render later.
    return v.request.loop || v.position < size;
}

}  // namespace pc
