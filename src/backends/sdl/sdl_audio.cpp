#include "backends/sdl/sdl_audio.hpp"

#include "platform/log.hpp"

#include <SDL.h>

#include <thread>

namespace pc {

std::unique_ptr<SdlAudio> SdlAudio::create(int sample_rate) {
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    audio->sample_rate_ = sample_rate;
    // The device takes this rate and layout whatever its own: SDL converts, so the mixer can
    // exist, and take voices, before there is a device.
    audio->mixer_ = std::make_unique<SoftwareMixer>(sample_rate, 2);
    return audio;
}

std::unique_ptr<SdlAudio> SdlAudio::open(int sample_rate) {
    auto audio = create(sample_rate);
    return audio->open_device() ? std::move(audio) : nullptr;
}

bool SdlAudio::open_device() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_error("Audio: SDL audio init failed: {}", SDL_GetError());
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = sample_rate_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Opened paused: the callback cannot run before the pacer exists.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        log_error("Audio: no audio device: {}", SDL_GetError());
        return false;
    }
    // A few of the device's buffers ahead: more than any real device keeps queued.
    pacer_ = std::make_unique<AudioPacer>(have.freq, 4.0 * have.samples / have.freq);
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "";
    log_info("Audio: {} Hz, {} channels on the {} driver", have.freq, int{have.channels}, driver_);
    device_.store(device, std::memory_order_release);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

SdlAudio::~SdlAudio() {
    if (const SDL_AudioDeviceID device = device_.load(std::memory_order_acquire))
        SDL_CloseAudioDevice(device);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::callback(void* self, std::uint8_t* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    int channels = audio->mixer_->channels();
    // SDL gives the length in bytes: 8192 bytes in stereo are 8192 / (4 * 2) = 1024 frames.
    int frames = length / static_cast<int>(sizeof(float) * static_cast<std::size_t>(channels));
    audio->mixer_->render(reinterpret_cast<float*>(stream), frames);
    auto now = AudioPacer::Clock::now();
    if (auto until = audio->pacer_->handed(now, frames); until > now) std::this_thread::sleep_until(until);
}

}  // namespace pc
