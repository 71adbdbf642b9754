/*
 * Opens the SDL device or sets up NullAudio, which also runs as an engine system, and registers
 * the result as the audio service.
 */
#include "backends/audio_backend.hpp"

#include "backends/headless/null_audio.hpp"
#include "backends/sdl/sdl_audio.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace pc {

AudioBackend::AudioBackend(Engine& engine, bool headless) : engine_(engine) {
    if (!headless) {
        sdl_ = SdlAudio::open();
        if (!sdl_) log_warning("Audio: running silent");
    }
    if (!sdl_) {
        null_ = std::make_unique<NullAudio>(/*record=*/false);
        engine_.add_system(*null_);
    }
    set_audio_service(engine_, &audio());
}

AudioBackend::~AudioBackend() {
    // Withdrawn first, as the object it points to dies with the members.
    set_audio_service(engine_, nullptr);
    if (null_) engine_.remove_system(*null_);
}

Audio& AudioBackend::audio() {
    if (sdl_) return *sdl_;
    return *null_;
}

}  // namespace pc
