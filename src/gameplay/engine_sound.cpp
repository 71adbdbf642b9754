#include "gameplay/engine_sound.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/game_object.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

#include <algorithm>

namespace pc {

void EngineSound::on_enable() {
    if (auto* source = game_object().get_component<AudioSource>()) {
        source->loop = true;
        source->pitch = 1;
        if (!source->is_playing()) source->play();
    }
}

void EngineSound::update() {
    auto* source = game_object().get_component<AudioSource>();
    const auto* bike = game_object().get_component<MotorbikeController>();
    if (!source || !bike) return;
    const GearState& g = bike->gear_state();
    const float idle = std::max(1.0f, bike->tuning.idle_rpm);
    source->set_pitch(std::max(1.0f, g.rpm / idle));
    source->set_volume(idle_volume + load_volume * g.load);
}

}  // namespace pc
