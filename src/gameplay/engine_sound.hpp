#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/component.hpp"

namespace pc {

class AudioSource;

// The bike's engine: loops the AudioSource on its object (the engine note recorded at idle
// revs) and plays it faster as the revs of the MotorbikeController on the same object rise,
// louder under load. It stops with the bike's object.
class EngineSound final : public Component {
public:
    float idle_volume = 0.25f;
    float load_volume = 0.45f;  // added at full throttle
    // Looping sources for the air rushing past (louder with speed) and the tyres at their
    // grip (full steering at speed); either may be missing.
    Ref<AudioSource> wind;
    Ref<AudioSource> tyres;
    // Played once on the engine's source each time the bike goes down.
    AudioClipPtr crash;

private:
    void on_enable() override;
    void update() override;

    bool was_down_ = false;
};

}  // namespace pc
