#pragma once

#include "platform/audio/audio.hpp"
#include "platform/system.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace pc {

// Audio without a device: records every voice it is asked to play and lets voices run out
// on the engine's real clock, so tests can tell what was heard and when. A game running
// without a device keeps no record, which would grow for as long as it runs.
class NullAudio final : public Audio, public System {
public:
    explicit NullAudio(bool record = true) : record_(record) {}

    struct Played {
        std::string clip;
        std::string mixer;  // empty when the voice goes straight to the output
        float volume = 1.0f;
        float pitch = 1.0f;  // the latest set
        float pan = 0.0f;    // the latest set
        bool loop = false;
        VoiceId voice = kNoVoice;
        std::uint64_t frame = 0;
    };

    VoiceId play(const VoiceRequest& request) override;
    void stop(VoiceId voice) override;
    void set_volume(VoiceId voice, float volume) override;
    void set_pitch(VoiceId voice, float pitch) override;
    void set_pan(VoiceId voice, float pan) override;
    [[nodiscard]] bool is_playing(VoiceId voice) const override;
    void set_paused(bool paused) override { paused_ = paused; }
    [[nodiscard]] bool paused() const override { return paused_; }

    void begin_frame(Engine& engine) override;
    // Lets `seconds` of sound play out (the engine does this each frame).
    void advance(double seconds);

    // Every voice started, in order.
    [[nodiscard]] const std::vector<Played>& played() const { return played_; }
    // Voices of one clip started so far.
    [[nodiscard]] int count(std::string_view clip) const;
    [[nodiscard]] std::size_t playing_count() const { return voices_.size(); }
    void clear() { played_.clear(); }

private:
    struct Voice {
        double remaining = 0;  // seconds; looping voices never run out
        bool loop = false;
    };
    std::vector<Played> played_;
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    std::uint64_t frame_ = 0;
    bool paused_ = false;
    bool record_ = true;
};

}  // namespace pc
