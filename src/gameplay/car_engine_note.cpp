#include "gameplay/car_engine_note.hpp"

#include "platform/audio/spatial_audio.hpp"
#include "platform/game_object.hpp"
#include "platform/rigidbody.hpp"

#include <algorithm>

namespace pc {

void CarEngineNote::update() {
    auto* spatial = game_object().get_component<SpatialAudio>();
    const auto* body = game_object().get_component_in_parent<Rigidbody>();
    if (!spatial || !body) return;
    const float share = std::clamp(body->velocity().length() / std::max(full_speed, 0.1f), 0.0f, 1.0f);
    spatial->pitch = idle_pitch + (full_pitch - idle_pitch) * share;
}

}  // namespace pc
