#pragma once

#include "backends/headless/null_audio.hpp"
#include "support/test_world.hpp"

#include <memory>
#include <string>

namespace pc::test {

// A test world with the recording audio back-end as its audio service. The back-end is
// declared first so that it outlives the engine's objects.
struct AudioWorld {
    NullAudio audio;
    TestWorld w;

    AudioWorld() {
        set_audio_service(w.engine, &audio);
        w.engine.add_system(audio);
    }
    ~AudioWorld() { w.engine.remove_system(audio); }
};

// A clip of `seconds` of a constant level, named for the recordings.
inline AudioClipPtr test_clip(std::string name, double seconds = 0.5, float level = 0.5f) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->set_samples(std::vector<float>(static_cast<std::size_t>(seconds * c->sample_rate), level));
    return c;
}

}  // namespace pc::test
