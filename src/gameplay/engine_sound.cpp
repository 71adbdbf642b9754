/*
 * Starts the bike's looping sounds when enabled, then sets their pitch and volume each frame from
 * the controller's revs, load, speed and steering. Wind and tyres start silent and keep looping,
 * so update only has to move their volumes.
 */
#include "gameplay/engine_sound.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/game_object.hpp"
#include "platform/vehicles/motorbike_controller.hpp"

#include <algorithm>
#include <cmath>

namespace pc {

void EngineSound::on_enable() {
    if (auto* source = game_object().get_component<AudioSource>()) {
        source->loop = true;
        source->pitch = 1;
        if (!source->is_playing()) source->play();
    }
    for (AudioSource* s : {wind.get(), tyres.get()})
        if (s) {
            s->loop = true;
            s->volume = 0;
            if (!s->is_playing()) s->play();
        }
    was_down_ = false;
}

void EngineSound::update() {
    auto* source = game_object().get_component<AudioSource>();
    const auto* bike = game_object().get_component<MotorbikeController>();
    if (!source || !bike) return;
    // Comparing with the previous frame plays the crash once per fall, not on each frame the bike
    // lies down.
    if (bike->down() && !was_down_ && crash) source->play_one_shot(crash);
    was_down_ = bike->down();
    const GearState& g = bike->gear_state();
    const float idle = std::max(1.0f, bike->tuning.idle_rpm);
    // Idle revs play at pitch 1: with idle at 1200, 3000 rpm gives 2.5. Lower revs never drop
    // below 1.
    source->set_pitch(std::max(1.0f, g.rpm / idle));
    source->set_volume(idle_volume + load_volume * g.load);
    const float v = std::abs(bike->forward_speed());
    if (wind) {
        // Silent up to 8, full from 58. At 33 rush is 0.5, and squaring it gives a volume of 0.15.
        const float rush = std::clamp((v - 8) / 50, 0.0f, 1.0f);
        wind->set_volume(0.6f * rush * rush);
    }
    if (tyres) {
        // Full steering asks the tyres for nearly all their grip; they sing above town speeds.
        const bool at_grip = bike->grounded() && std::abs(bike->steering()) > 0.85f && v > 10;
        tyres->set_volume(at_grip ? 0.35f * std::min(1.0f, (v - 10) / 10) : 0.0f);
    }
}

}  // namespace pc
