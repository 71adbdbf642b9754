/*
 * Checks how an audio source plays through an audio device that records its voices. A source has
 * one main voice, which play restarts and stop ends, and one-shots that run beside it.
 * Deactivating the object ends both kinds, and a global pause freezes their progress.
 */
#include "platform/audio/audio_source.hpp"

#include "support/audio_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

struct AudioSourceTest : ::testing::Test {
    AudioWorld a;
    AudioMixerPtr mixer = std::make_shared<AudioMixer>("Music", "MusicVolume");

    // The object stays inactive until the clip, output and flags are set, because activation is
    // what starts a play_on_awake source.
    AudioSource& spawn(bool play_on_awake = false, bool loop = false) {
        GameObject& g = a.w.spawn_inactive("Source");
        auto& s = g.add_component<AudioSource>();
        s.clip = test_clip("song", 1.0);
        s.output = mixer;
        s.loop = loop;
        s.play_on_awake = play_on_awake;
        g.set_active(true);
        return s;
    }
};

TEST_F(AudioSourceTest, OneShotsOverlapAndRunOutAfterTheirLength) {
    AudioSource& s = spawn();
    s.play_one_shot(test_clip("a", 0.5));
    s.play_one_shot(test_clip("b", 0.5), 0.5f);
    ASSERT_EQ(a.audio.played().size(), 2u);
    EXPECT_EQ(a.audio.playing_count(), 2u);
    EXPECT_FLOAT_EQ(a.audio.played()[1].volume, 0.5f);
    EXPECT_EQ(a.audio.played()[0].mixer, "Music");
    a.w.run_for(0.6);
    EXPECT_EQ(a.audio.playing_count(), 0u);
}

TEST_F(AudioSourceTest, LoopingMusicStartsOnEnableAndKeepsPlaying) {
    AudioSource& s = spawn(true, true);
    ASSERT_EQ(a.audio.played().size(), 1u);
    EXPECT_TRUE(a.audio.played()[0].loop);
    // The clip lasts 1 s, so after 3 s only a looping voice is still playing.
    a.w.run_for(3.0);
    EXPECT_TRUE(s.is_playing());
}

TEST_F(AudioSourceTest, PlayRestartsTheMainVoiceWithoutTouchingOneShots) {
    AudioSource& s = spawn();
    s.play();
    s.play_one_shot(test_clip("shot", 2.0));
    // One main voice and one one-shot remain; without the restart there would be three voices.
    s.play();
    EXPECT_EQ(a.audio.playing_count(), 2u);  // the second play replaced the first
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(a.audio.playing_count(), 1u);
}

TEST_F(AudioSourceTest, DeactivatingTheObjectStopsEverythingItPlays) {
    AudioSource& s = spawn(true, true);
    s.play_one_shot(test_clip("shot", 2.0));
    s.game_object().set_active(false);
    EXPECT_EQ(a.audio.playing_count(), 0u);
}

TEST_F(AudioSourceTest, GlobalPauseHoldsVoicesInPlace) {
    AudioSource& s = spawn();
    s.play();
    a.audio.set_paused(true);
    // The pause outlasts the 1 s clip twice over, yet the voice must still have its full second
    // left.
    a.w.run_for(2.0);
    EXPECT_TRUE(s.is_playing());
    a.audio.set_paused(false);
    a.w.run_for(1.1);
    EXPECT_FALSE(s.is_playing());
}

TEST(AudioSourceWithoutAudio, StaysSilentAndSafe) {
    // Unlike the fixture's world, this one has no audio set up, so the calls must do nothing.
    TestWorld w;
    GameObject& g = w.spawn("Source");
    auto& s = g.add_component<AudioSource>();
    s.clip = test_clip("song");
    s.play();
    s.play_one_shot(test_clip("x"));
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioSourceTest, AMissingClipIsLoggedAndPlaysNothing) {
    AudioSource& s = spawn();
    s.clip = nullptr;
    s.play();
    s.play_one_shot(nullptr);
    EXPECT_TRUE(a.audio.played().empty());
    // One warning comes from play and one from play_one_shot.
    EXPECT_EQ(a.w.log.count(LogLevel::Warning, "Audio source on Source"), 2);
}

}  // namespace
}  // namespace pc::test
