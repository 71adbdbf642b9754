/*
 * Checks which sound output AudioBackend chooses and offers to the engine: the silent one when
 * headless or when no device opens, otherwise an SDL device. Its services are withdrawn when it is
 * destroyed.
 */
#include "backends/audio_backend.hpp"

#include "backends/headless/null_audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "support/audio_world.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pc::test {
namespace {

TEST(AudioBackend, HeadlessRunsOnTheSilentBackEndAsBothServicesAndKeepsNoRecord) {
    TestWorld w;
    {
        AudioBackend backend(w.engine, true);
        EXPECT_FALSE(backend.has_device());
        EXPECT_EQ(w.engine.service<Audio>(), &backend.audio());
        EXPECT_EQ(w.engine.service<AudioPause>(), &backend.audio());
        GameObject& g = w.spawn("Source");
        // A cast to a reference throws if the type is wrong, so this line also checks that
        // headless mode uses NullAudio.
        auto& silent = dynamic_cast<NullAudio&>(backend.audio());
        for (int i = 0; i < 100; ++i) g.add_component<AudioSource>().play_one_shot(test_clip("beep"));
        EXPECT_EQ(silent.playing_count(), 100u);
        // A game left running for hours must not keep a line per sound.
        EXPECT_TRUE(silent.played().empty());
    }
    EXPECT_EQ(w.engine.service<Audio>(), nullptr);
    EXPECT_EQ(w.engine.service<AudioPause>(), nullptr);
    w.step();  // the source is still there and safe without audio
}

TEST(AudioBackend, UsesTheSdlDeviceWhenOneOpens) {
    // SDL's dummy driver needs no sound hardware. It has to be chosen before the backend opens its
    // device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TestWorld w;
    AudioBackend backend(w.engine, false);
    EXPECT_TRUE(backend.has_device());
    EXPECT_EQ(w.engine.service<Audio>(), &backend.audio());
}

TEST(AudioBackend, FallsBackToSilenceWhenNoDeviceOpens) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TestWorld w;
    AudioBackend backend(w.engine, false);
    // The variable belongs to the whole process, so it is set back to a working driver before an
    // assertion can end the test.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(backend.has_device());
    EXPECT_NE(w.engine.service<Audio>(), nullptr);
    EXPECT_TRUE(w.log.contains("running silent"));
}

}  // namespace
}  // namespace pc::test
