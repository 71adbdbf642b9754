#pragma once

#include "backends/mix/audio_pacer.hpp"
#include "backends/mix/software_mixer.hpp"
#include "platform/audio/audio.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace pc {

// The SDL2 audio device. SDL's audio thread pulls float frames from a software mixer; the
// game thread only queues commands, so it never waits on the device.
class SdlAudio final : public Audio {
public:
    // Opens the default device (SDL_AUDIODRIVER picks the driver); null with a log line
    // when no device can be opened.
    [[nodiscard]] static std::unique_ptr<SdlAudio> open(int sample_rate = 44100);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    VoiceId play(const VoiceRequest& request) override { return mixer_->play(request); }
    void stop(VoiceId voice) override { mixer_->stop(voice); }
    void set_volume(VoiceId voice, float volume) override { mixer_->set_volume(voice, volume); }
    void set_pitch(VoiceId voice, float pitch) override { mixer_->set_pitch(voice, pitch); }
    void set_pan(VoiceId voice, float pan) override { mixer_->set_pan(voice, pan); }
    [[nodiscard]] bool is_playing(VoiceId voice) const override { return mixer_->is_playing(voice); }
    void set_paused(bool paused) override { mixer_->set_paused(paused); }
    [[nodiscard]] bool paused() const override { return mixer_->paused(); }

    [[nodiscard]] const SoftwareMixer& mixer() const { return *mixer_; }
    [[nodiscard]] const std::string& driver() const { return driver_; }

private:
    SdlAudio() = default;
    static void callback(void* self, std::uint8_t* stream, int length);

    std::unique_ptr<SoftwareMixer> mixer_;
    std::unique_ptr<AudioPacer> pacer_;
    std::uint32_t device_ = 0;
    std::string driver_;
};

}  // namespace pc
