#include "backends/audio_backend.hpp"

#include "backends/headless/null_audio.hpp"
#include "backends/sdl/sdl_audio.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"

#include <chrono>

namespace pc {

AudioBackend::AudioBackend(Engine& engine, bool headless) : engine_(engine) {
    if (headless) {
        go_silent();
        return;
    }
    sdl_ = SdlAudio::create();
    set_audio_service(engine_, sdl_.get());
    engine_.add_system(*this);
}

AudioBackend::~AudioBackend() {
    // The worker holds the device being opened; it must be done before that goes.
    if (opening_.valid()) opening_.wait();
    set_audio_service(engine_, nullptr);
    engine_.remove_system(*this);
    if (null_) engine_.remove_system(*null_);
}

Audio& AudioBackend::audio() {
    if (null_) return *null_;
    return *sdl_;
}

bool AudioBackend::has_device() const { return !null_ && sdl_ && sdl_->device_open(); }

void AudioBackend::begin_frame(Engine&) {
    // The first frame's begin: nothing is drawn yet. From the second on, the first is out.
    if (++frames_ == 2 && !asked_ && sdl_ && !null_) {
        asked_ = true;
        opening_ = std::async(std::launch::async, [audio = sdl_.get()] { return audio->open_device(); });
    }
    if (opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        opened(opening_.get());
}

void AudioBackend::open_now() {
    if (opening_.valid()) {
        opened(opening_.get());
    } else if (!asked_ && sdl_ && !null_) {
        asked_ = true;
        opened(sdl_->open_device());
    }
}

void AudioBackend::opened(bool ok) {
    if (ok) return;
    go_silent();
}

void AudioBackend::go_silent() {
    if (sdl_) log_warning("Audio: running silent");
    // The voices started on the mixer are not heard; the silent back-end takes what follows.
    null_ = std::make_unique<NullAudio>(/*record=*/false);
    engine_.add_system(*null_);
    set_audio_service(engine_, null_.get());
}

}  // namespace pc
