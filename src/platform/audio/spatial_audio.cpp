#include "platform/audio/spatial_audio.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

constexpr float kSpeedOfSound = 343;    // m/s
constexpr float kClosingSmoothing = 8;  // per second: steadies the shift against camera jitter

}  // namespace

void SpatialAudio::on_enable() {
    last_distance_ = -1;
    closing_ = 0;
    late_update();
}

const Camera* SpatialAudio::ear() {
    if (Camera* kept = ear_.get();
        kept && kept->is_active_and_enabled() && kept->game_object().compare_tag("MainCamera"))
        return kept;
    Camera* found = Camera::main(engine());
    ear_ = found;
    return found;
}

void SpatialAudio::late_update() {
    auto* source = game_object().get_component<AudioSource>();
    if (!source) return;
    const Camera* camera = ear();
    float gain = 1, pan = 0, shift = 1;
    if (camera) {
        const Transform& ear = camera->transform();
        const Vec3 to = transform().position() - ear.position();
        const float d = to.length();
        // Inverse distance past the near circle, faded out over the last fifth of the range
        // so a car does not cut out at its edge.
        const float far = std::max(far_distance, near_distance + 1);
        gain = std::min(1.0f, near_distance / std::max(d, 1e-3f)) *
               std::clamp((far - d) / (0.2f * far), 0.0f, 1.0f);
        // Fully to one side only when it is level with the ear, and never quite silent
        // in the other speaker, as a head hears it.
        if (d > 1e-3f) pan = 0.8f * std::clamp(dot(to / d, ear.right()), -1.0f, 1.0f);
        const float dt = engine().time().delta_time();
        if (last_distance_ >= 0 && dt > 0) {
            const float now = (last_distance_ - d) / dt;
            closing_ += (now - closing_) * std::min(1.0f, kClosingSmoothing * dt);
        }
        last_distance_ = d;
        const float c = std::clamp(closing_ * doppler, -0.5f * kSpeedOfSound, 0.5f * kSpeedOfSound);
        shift = kSpeedOfSound / (kSpeedOfSound - c);
    }
    heard_volume_ = volume * gain;
    heard_pan_ = pan;
    source->set_volume(heard_volume_);
    source->set_pan(pan);
    source->set_pitch(pitch * shift);
}

}  // namespace pc
