/*
 * Opens an SDL device whose callback renders the mixer straight into SDL's buffer. open() builds
 * the mixer and pacer from the rate, channels and buffer size the device really gave, and only
 * then unpauses it. After each buffer the callback asks the pacer whether to sleep, which holds
 * back a device that takes sound faster than real time.
 */
#include "backends/sdl/sdl_audio.hpp"

#include "platform/log.hpp"

#include <SDL.h>

#include <thread>

namespace pc {

std::unique_ptr<SdlAudio> SdlAudio::open(int sample_rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_error("Audio: SDL audio init failed: {}", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    SDL_AudioSpec want{};
    want.freq = sample_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = audio.get();
    // Only rate and channel count may differ from the request, so the samples stay float, as the
    // callback's cast requires.
    SDL_AudioSpec have{};
    // The device is opened paused, so the callback cannot run before the mixer exists.
    audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                         SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (audio->device_ == 0) {
        log_error("Audio: no audio device: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    audio->mixer_ = std::make_unique<SoftwareMixer>(have.freq, have.channels);
    // A few of the device's buffers ahead: more than any real device keeps queued.
    audio->pacer_ = std::make_unique<AudioPacer>(have.freq, 4.0 * have.samples / have.freq);
    const char* driver = SDL_GetCurrentAudioDriver();
    audio->driver_ = driver ? driver : "";
    log_info("Audio: {} Hz, {} channels on the {} driver", have.freq, int{have.channels}, audio->driver_);
    SDL_PauseAudioDevice(audio->device_, 0);
    return audio;
}

SdlAudio::~SdlAudio() {
    // Closing the device ends the callbacks before the mixer and pacer they use are destroyed.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
