#pragma once

#include "content/content_data.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_mixer.hpp"

#include <string_view>

namespace pc {

class Engine;
class GameObject;
class Scene;

// The game's sounds, synthesised once on first use, and its two mixers.
struct GameAudio {
    AudioMixerPtr music_mixer;
    AudioMixerPtr sfx_mixer;
    AudioClipPtr click;
    AudioClipPtr enable_panel;
    AudioClipPtr purchased_successful;
    AudioClipPtr purchased_failed;
    AudioClipPtr increase_cash;
    AudioClipPtr camera_move;
    AudioClipPtr mission_failed;
    AudioClipPtr mission_complete;
    AudioClipPtr start;
    AudioClipPtr chest_collect;
    AudioClipPtr music_loop;
    AudioClipPtr wind;         // a loop of rushing air, louder with speed
    AudioClipPtr tyre_squeal;  // a loop for tyres at their grip
    AudioClipPtr car_engine;   // a loop of a car's engine at a steady cruise
    AudioClipPtr crash;        // a bike going down: a thump, then metal scraping the road
    AudioClipPtr car_horn;     // a car's two-note horn, a short blast
};

[[nodiscard]] const GameAudio& game_audio();

// The looping engine note of a bike at its idle revs, made once per voice. Played faster for
// higher revs, it rises as the revs do.
[[nodiscard]] AudioClipPtr engine_clip(const EngineVoice& voice);

// A child "EngineSound" of `car` that loops a car's engine, heard from where the car is
// (SpatialAudio) through the effects mixer, from when the car is switched on; the note
// climbs with the speed of the car's Rigidbody.
void add_car_engine_sound(Scene& scene, GameObject& car);

// The sound manager's object, "SoundManager", with its effects source and a child "Music"
// that loops the music through the music mixer. Built inactive and then activated, as a
// loaded scene would be, so awake sees its fields.
GameObject& add_sound_manager(Scene& scene);
GameObject& create_sound_manager(Engine& engine);

}  // namespace pc
