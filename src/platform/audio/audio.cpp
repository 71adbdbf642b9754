/*
 * Registers one object under both service types, so either lookup finds it.
 */
#include "platform/audio/audio.hpp"

#include "platform/engine.hpp"

namespace pc {

void set_audio_service(Engine& engine, Audio* audio) {
    engine.set_service<Audio>(audio);
    engine.set_service<AudioPause>(audio);
}

}  // namespace pc
