#pragma once

#include "platform/component.hpp"
#include "platform/ref.hpp"

namespace pc {

class Camera;

// Makes the AudioSource on its object sound from where the object is, as heard from the
// main camera: quieter with distance, panned to the side of the view it is on, and higher
// while it closes in (Doppler). Each frame it sets the source's volume, pan and pitch from
// its own `volume` and `pitch`, so those are the ones to change. Without a main camera the
// source plays as it would unplaced.
class SpatialAudio final : public Component {
public:
    float volume = 1.0f;
    float pitch = 1.0f;
    float near_distance = 5;   // metres within which it is heard at full volume
    float far_distance = 150;  // metres at and beyond which it is silent
    float doppler = 1;         // share of the real Doppler shift; 0 for none

    // What the source was last given: the volume after distance, and the pan.
    [[nodiscard]] float heard_volume() const { return heard_volume_; }
    [[nodiscard]] float heard_pan() const { return heard_pan_; }

private:
    void on_enable() override;
    void late_update() override;
    [[nodiscard]] const Camera* ear();

    float heard_volume_ = 0;
    float heard_pan_ = 0;
    float last_distance_ = -1;
    float closing_ = 0;  // m/s toward the listener, smoothed
    // Looking the main camera up walks every object; a city's traffic would do that forty
    // times a frame, so the one found is kept while it stays the main camera.
    Ref<Camera> ear_;
};

}  // namespace pc
