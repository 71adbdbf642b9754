#pragma once

namespace pc {

// The global audio pause: while on, every sound holds its place and the output is silent.
// Reached as engine.service<AudioPause>(); the audio device implements it.
class AudioPause {
public:
    virtual ~AudioPause() = default;
    virtual void set_paused(bool paused) = 0;
    [[nodiscard]] virtual bool paused() const = 0;
};

}  // namespace pc
