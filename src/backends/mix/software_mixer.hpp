#pragma once

#include "platform/audio/audio.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace pc {

// Mixes voices into interleaved float frames. The game thread queues commands; the audio
// thread takes them in render() by swapping a vector under a mutex, so neither side holds
// the lock for more than a push or a swap, and the mixing itself runs unlocked.
class SoftwareMixer final : public Audio {
public:
    SoftwareMixer(int sample_rate, int channels);

    VoiceId play(const VoiceRequest& request) override;
    void stop(VoiceId voice) override;
    void set_volume(VoiceId voice, float volume) override;
    void set_pitch(VoiceId voice, float pitch) override;
    void set_pan(VoiceId voice, float pan) override;
    [[nodiscard]] bool is_playing(VoiceId voice) const override;
    void set_paused(bool paused) override { paused_.store(paused, std::memory_order_relaxed); }
    [[nodiscard]] bool paused() const override { return paused_.load(std::memory_order_relaxed); }

    // Audio thread: writes `frames` frames of `channels` samples each.
    void render(float* out, int frames);

    [[nodiscard]] int sample_rate() const { return rate_; }
    [[nodiscard]] int channels() const { return channels_; }
    // Frames written while not paused; lets a caller see that the device is pulling sound.
    [[nodiscard]] std::uint64_t frames_rendered() const { return rendered_.load(std::memory_order_relaxed); }
    // Largest absolute sample written so far.
    [[nodiscard]] float peak() const { return peak_.load(std::memory_order_relaxed); }

private:
    struct Command {
        enum class Kind { Play, Stop, Volume, Pitch, Pan } kind;
        VoiceId id;
        VoiceRequest request;
    };
    struct Voice {
        VoiceId id;
        VoiceRequest request;
        double position = 0;  // in clip samples
        double step = 1;      // clip samples per output frame
    };

    void take_commands();
    void apply(Command& c);
    // Adds one voice into `out`; false once a non-looping voice has run out.
    bool mix_voice(Voice& v, float* out, int frames) const;
    void forget_finished() const;

    int rate_;
    int channels_;
    std::atomic<bool> paused_{false};
    std::atomic<std::uint64_t> rendered_{0};
    std::atomic<float> peak_{0};

    mutable std::mutex mutex_;  // guards pending_ and finished_ only
    std::vector<Command> pending_;
    mutable std::vector<VoiceId> finished_;

    // Audio thread only.
    std::vector<Command> inbox_;
    std::vector<Voice> voices_;
    std::vector<VoiceId> done_;

    // Game thread only.
    mutable std::unordered_set<VoiceId> live_;
    VoiceId next_ = 1;
};

}  // namespace pc
