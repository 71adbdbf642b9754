#pragma once

#include "platform/audio/audio.hpp"
#include "platform/system.hpp"

#include <future>
#include <memory>

namespace pc {

class Engine;
class NullAudio;
class SdlAudio;

// The audio the application runs on: the SDL device, or the silent null back-end when
// headless or when no device opens. Opening a device can take tens of milliseconds, so it is
// opened on a worker once the first frame is out; voices started before that wait in the
// mixer and play as it opens. For its lifetime it is the engine's Audio and AudioPause
// service; it must not outlive the engine.
class AudioBackend final : public System {
public:
    AudioBackend(Engine& engine, bool headless);
    ~AudioBackend() override;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    [[nodiscard]] Audio& audio();
    [[nodiscard]] bool has_device() const;
    // Opens the device at once, or waits for the opening under way, and takes the outcome.
    void open_now();

    void begin_frame(Engine& engine) override;

private:
    void opened(bool ok);
    void go_silent();

    Engine& engine_;
    std::unique_ptr<SdlAudio> sdl_;
    std::unique_ptr<NullAudio> null_;
    std::future<bool> opening_;
    int frames_ = 0;
    bool asked_ = false;  // the device has been asked for
};

}  // namespace pc
