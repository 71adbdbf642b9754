#pragma once

#include "backends/mix/audio_pacer.hpp"
#include "backends/mix/software_mixer.hpp"
#include "platform/audio/audio.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace pc {

// The SDL2 audio device. SDL's audio thread pulls float frames from a software mixer; the
// game thread only queues commands, so it never waits on the device.
class SdlAudio final : public Audio {
public:
    // The mixer alone, without a device yet: voices started on it wait for open_device().
    [[nodiscard]] static std::unique_ptr<SdlAudio> create(int sample_rate = 44100);
    // Opens the default device (SDL_AUDIODRIVER picks the driver) and lets it pull the voices
    // started so far; false with a log line when none opens. Once, from any one thread, while
    // no other thread initialises or quits an SDL subsystem.
    bool open_device();
    // create() and open_device(): null when no device opens.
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
    [[nodiscard]] bool device_open() const { return device_.load(std::memory_order_acquire) != 0; }
    // Read once open_device() has returned.
    [[nodiscard]] const std::string& driver() const { return driver_; }

private:
    SdlAudio() = default;
    static void callback(void* self, std::uint8_t* stream, int length);

    std::unique_ptr<SoftwareMixer> mixer_;
    std::unique_ptr<AudioPacer> pacer_;
    int sample_rate_ = 44100;
    std::atomic<std::uint32_t> device_{0};
    bool subsystem_ = false;
    std::string driver_;
};

}  // namespace pc
