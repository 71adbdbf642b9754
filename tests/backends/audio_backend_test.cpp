#include "backends/audio_backend.hpp"

#include "backends/headless/null_audio.hpp"
#include "backends/sdl/sdl_audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "support/audio_world.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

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

// Opening a device is left until the first frame is out, and done on a worker; what was
// started before plays once it opens.
TEST(AudioBackend, OpensTheSdlDeviceAfterTheFirstFrameKeepingTheVoicesStartedBefore) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TestWorld w;
    AudioBackend backend(w.engine, false);
    EXPECT_EQ(w.engine.service<Audio>(), &backend.audio());
    auto clip = test_clip("beep");
    VoiceId early = backend.audio().play({clip, 1.0f, false, nullptr});
    ASSERT_NE(early, kNoVoice);
    w.step();
    EXPECT_FALSE(backend.has_device()) << "not before the first frame is out";
    EXPECT_TRUE(backend.audio().is_playing(early));
    w.step();
    backend.open_now();
    ASSERT_TRUE(backend.has_device());
    EXPECT_EQ(w.engine.service<Audio>(), &backend.audio());
    auto& sdl = dynamic_cast<SdlAudio&>(backend.audio());
    EXPECT_EQ(sdl.driver(), "dummy");
    for (int i = 0; i < 500 && backend.audio().is_playing(early); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(backend.audio().is_playing(early)) << "the early voice played out on the device";
    EXPECT_GT(sdl.mixer().frames_rendered(), 0u);
}

TEST(AudioBackend, FallsBackToSilenceWhenNoDeviceOpens) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TestWorld w;
    AudioBackend backend(w.engine, false);
    VoiceId early = backend.audio().play({test_clip("beep"), 1.0f, true, nullptr});
    w.step(2);  // the opening starts on a worker and fails
    backend.open_now();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(backend.has_device());
    EXPECT_TRUE(w.log.contains("running silent"));
    auto* silent = dynamic_cast<NullAudio*>(w.engine.service<Audio>());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(&backend.audio(), silent);
    EXPECT_FALSE(silent->is_playing(early));
    silent->stop(early);  // a voice of the mixer's is safe to stop on the silent one
    VoiceId later = silent->play({test_clip("beep"), 1.0f, false, nullptr});
    EXPECT_TRUE(silent->is_playing(later));
    w.step();
}

}  // namespace
}  // namespace pc::test
