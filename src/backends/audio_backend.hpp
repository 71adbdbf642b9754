#pragma once

#include "platform/audio/audio.hpp"

#include <memory>

namespace pc {

class Engine;
class NullAudio;
class SdlAudio;

// The audio the application runs on: the SDL device, or the recording null back-end when
// headless or when no device opens. For its lifetime it is the engine's Audio and
// AudioPause service; it must not outlive the engine.
class AudioBackend {
public:
    AudioBackend(Engine& engine, bool headless);
    ~AudioBackend();
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    [[nodiscard]] Audio& audio();
    [[nodiscard]] bool has_device() const { return sdl_ != nullptr; }

private:
    Engine& engine_;
    std::unique_ptr<SdlAudio> sdl_;
    std::unique_ptr<NullAudio> null_;
};

}  // namespace pc
