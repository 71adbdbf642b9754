/*
 * Maps a car's speed linearly onto its engine pitch each frame, and does nothing while the sound
 * or the body is missing.
 */
#include "gameplay/car_engine_note.hpp"

#include "platform/audio/spatial_audio.hpp"
#include "platform/game_object.hpp"
#include "platform/rigidbody.hpp"

#include <algorithm>

namespace pc {

void CarEngineNote::update() {
    // Looked up once they are there: forty cars ask every frame.
    if (!spatial_ || !body_) {
        spatial_ = game_object().get_component<SpatialAudio>();
        body_ = game_object().get_component_in_parent<Rigidbody>();
    }
    SpatialAudio* spatial = spatial_.get();
    const Rigidbody* body = body_.get();
    if (!spatial || !body) return;
    // The 0.1 floor keeps the divisor above zero. With the default settings, 12.5 m/s gives a
    // share of 0.5 and a pitch of 1.25.
    const float share = std::clamp(body->velocity().length() / std::max(full_speed, 0.1f), 0.0f, 1.0f);
    spatial->pitch = idle_pitch + (full_pitch - idle_pitch) * share;
}

}  // namespace pc
