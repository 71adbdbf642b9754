/*
 * Runs SdlAudio on SDL's dummy driver, where the device's own thread pulls the sound while the
 * test thread plays, stops and pauses voices. Results therefore arrive at no fixed moment, and the
 * tests poll is_playing until a voice has ended instead of counting frames.
 */
#include "backends/sdl/sdl_audio.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace pc {
namespace {

// Waits on the device's own thread, with a generous bound so a slow machine only slows it.
template <class F>
bool wait_for(F done) {
    // At most 500 waits of 10 ms, about five seconds; the condition is asked once more after the
    // last one.
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST(SdlAudio, OpensOnTheDummyDriverAndPlaysAClipToTheEnd) {
    // Set before open, because SDL reads the variable when it starts its audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = SdlAudio::open();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->driver(), "dummy");

    auto clip = std::make_shared<AudioClip>();
    clip->name = "beep";
    clip->set_samples(std::vector<float>(4410, 0.5f));  // 0.1 s
    auto sfx = std::make_shared<AudioMixer>("SFX", "SFXVolume");
    VoiceId v = audio->play({clip, 1.0f, false, sfx});
    ASSERT_NE(v, kNoVoice);
    EXPECT_TRUE(wait_for([&] { return !audio->is_playing(v); }));
    EXPECT_GT(audio->mixer().frames_rendered(), 0u);
    EXPECT_NEAR(audio->mixer().peak(), 0.5f, 1e-3f);
}

TEST(SdlAudio, PausedDeviceHoldsAVoiceUntilResumed) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = SdlAudio::open();
    ASSERT_NE(audio, nullptr);
    auto clip = std::make_shared<AudioClip>();
    clip->set_samples(std::vector<float>(441, 0.25f));
    audio->set_paused(true);
    // Lets a callback that began before the pause finish first.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    VoiceId v = audio->play({clip, 1.0f, false, nullptr});
    // 441 samples last about 10 ms, so a running device would finish the voice well within the 100
    // ms wait.
    std::uint64_t before = audio->mixer().frames_rendered();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(audio->is_playing(v));
    EXPECT_EQ(audio->mixer().frames_rendered(), before);
    audio->set_paused(false);
    EXPECT_TRUE(wait_for([&] { return !audio->is_playing(v); }));
}

TEST(SdlAudio, OneShotsQueuedWhileTheDeviceMixesAllEnd) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = SdlAudio::open();
    ASSERT_NE(audio, nullptr);
    auto clip = std::make_shared<AudioClip>();
    clip->set_samples(std::vector<float>(441, 0.01f));
    std::vector<VoiceId> voices;
    for (int i = 0; i < 200; ++i) {
        voices.push_back(audio->play({clip, 1.0f, false, nullptr}));
        // Stops voices 0, 3, 6 and so on right after they are queued, while others are left to run
        // out.
        if (i % 3 == 0) audio->stop(voices.back());
        if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(wait_for([&] {
        // Stopped and finished voices must both stop counting as playing.
        for (VoiceId v : voices)
            if (audio->is_playing(v)) return false;
        return true;
    }));
}

}  // namespace
}  // namespace pc
