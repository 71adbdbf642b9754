#pragma once

#include "platform/audio/spatial_audio.hpp"
#include "platform/component.hpp"
#include "platform/ref.hpp"
#include "platform/rigidbody.hpp"

namespace pc {

// A car's engine note climbing with the car's speed: sets the pitch of the SpatialAudio on
// its object from the speed of the Rigidbody on it or a parent, from `idle_pitch` standing
// to `full_pitch` at `full_speed` m/s and beyond.
class CarEngineNote final : public Component {
public:
    float idle_pitch = 0.8f;
    float full_pitch = 1.7f;
    float full_speed = 25;

private:
    void update() override;

    Ref<SpatialAudio> spatial_;
    Ref<Rigidbody> body_;
};

}  // namespace pc
