/*
 * Drives the sound manager against recorded audio and stored preferences. Slider values from 0 to
 * 1 go to the preferences as they are and to the two mixers as decibels, while effects are played
 * through one source whose output is the effects mixer. The tests also cover the manager's life as
 * a single shared instance: it takes its settings at start-up, survives a scene change, and makes
 * a later duplicate give way.
 */
#include "core/sound_manager.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/prefs.hpp"
#include "support/audio_world.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pc::test {
namespace {

struct SoundManagerTest : ::testing::Test {
    AudioWorld a;
    // This refers into the member above, so the two must keep their order: members are initialised
    // as declared.
    TestWorld& w = a.w;
    // The second argument names the mixer's volume parameter, and the same word is the preferences
    // key for the stored slider value.
    AudioMixerPtr music = std::make_shared<AudioMixer>("Music", "MusicVolume");
    AudioMixerPtr sfx = std::make_shared<AudioMixer>("SFX", "SFXVolume");

    // Wires a complete manager on an inactive object and activates it last, so it first runs with
    // its mixers, source and clips in place. Each clip has its own short name, by which the tests
    // recognise it in the record of played sounds.
    SoundManager& spawn(const char* name = "SoundManager") {
        GameObject& g = w.spawn_inactive(name);
        auto& source = g.add_component<AudioSource>();
        source.output = sfx;
        auto& m = g.add_component<SoundManager>();
        m.MusicAudioMixer = music;
        m.SFXAudioMixer = sfx;
        m.SFXAudioSource = source;
        m.ClickSoundEffect = test_clip("click");
        m.PurchasedSuccessfulSoundEffect = test_clip("bought");
        m.PurchasedFailedSoundEffect = test_clip("refused");
        m.IncreaseCashSoundEffect = test_clip("cash");
        m.cameraMoveSoundEffect = test_clip("camera");
        m.MissionFailedSoundEffect = test_clip("lost");
        m.MissionCompleteSoundEffect = test_clip("won");
        m.EnablePanelSoundEffect = test_clip("panel");
        m.StartSoundEffect = test_clip("start");
        g.set_active(true);
        return m;
    }
};

TEST_F(SoundManagerTest, FreshInstallGivesMusicAboutMinusTenDecibelsAndEffectsZero) {
    spawn();
    w.step();
    // Decibels are 20 * log10(volume), so the default music volume of 0.3 gives -10.4576.
    EXPECT_NEAR(*music->get_float("MusicVolume"), -10.4576f, 1e-3f);
    EXPECT_NEAR(*sfx->get_float("SFXVolume"), 0.0f, 1e-6f);
    // The fallback of -1 is no default of the game, so reading 0.3 proves that start-up wrote the
    // value to the store.
    EXPECT_FLOAT_EQ(w.prefs().get_float("MusicVolume", -1), 0.3f);
    EXPECT_FLOAT_EQ(w.prefs().get_float("SFXVolume", -1), 1.0f);
}

TEST_F(SoundManagerTest, StartAppliesTheStoredVolumesAndDropsAnOldGarageRequest) {
    w.prefs().set_float("MusicVolume", 0.1f);
    w.prefs().set_float("SFXVolume", 0.5f);
    // A garage request left from an earlier session must not survive start-up.
    w.prefs().set_int("OpenGarage", 1);
    spawn();
    w.step();
    EXPECT_NEAR(*music->get_float("MusicVolume"), -20.0f, 1e-3f);
    EXPECT_NEAR(*sfx->get_float("SFXVolume"), -6.0206f, 1e-3f);
    EXPECT_EQ(w.prefs().get_int("OpenGarage", -1), 0);
}

TEST_F(SoundManagerTest, VolumeUpdatesStoreTheSliderValueAndSetDecibels) {
    struct Case {
        float volume;
        float decibels;
    };
    SoundManager& m = spawn();
    w.step();
    for (Case c : {Case{1.0f, 0.0f}, Case{0.5f, -6.0206f}, Case{0.3f, -10.4576f}, Case{0.1f, -20.0f}}) {
        m.UpdateMusicVolume(c.volume);
        m.UpdateSFXVolume(c.volume);
        EXPECT_FLOAT_EQ(w.prefs().get_float("MusicVolume", -1), c.volume);
        EXPECT_FLOAT_EQ(w.prefs().get_float("SFXVolume", -1), c.volume);
        EXPECT_NEAR(*music->get_float("MusicVolume"), c.decibels, 1e-3f) << c.volume;
        EXPECT_NEAR(*sfx->get_float("SFXVolume"), c.decibels, 1e-3f) << c.volume;
        // The gain undoes the decibel step: 0.5 becomes -6.0206 dB, and 10^(-6.0206 / 20) is 0.5
        // again.
        EXPECT_NEAR(music->gain(), c.volume, 1e-4f);
    }
}

TEST_F(SoundManagerTest, VolumeZeroMutesWithAFiniteMixerSetting) {
    SoundManager& m = spawn();
    w.step();
    m.UpdateMusicVolume(0.0f);
    float db = *music->get_float("MusicVolume");
    EXPECT_TRUE(std::isfinite(db));
    // The logarithm of 0 is minus infinity, so silence is stored as the mixer's lowest setting,
    // which still has to give a gain of exactly 0.
    EXPECT_EQ(db, AudioMixer::kMinDecibels);
    EXPECT_EQ(music->gain(), 0.0f);
    EXPECT_FLOAT_EQ(w.prefs().get_float("MusicVolume", -1), 0.0f);
}

TEST_F(SoundManagerTest, EveryPlayOperationPlaysItsClipOnceThroughTheEffectsMixer) {
    SoundManager& m = spawn();
    w.step();
    // Pairs each operation with the clip it must play, so two operations wired to each other's
    // clip would fail.
    struct Case {
        void (SoundManager::*op)();
        const char* clip;
    };
    const Case cases[] = {
        {&SoundManager::PlayClickSoundEffect, "click"},
        {&SoundManager::PlayPurchasedSuccessfulSoundEffect, "bought"},
        {&SoundManager::PlayPurchasedFailedSoundEffect, "refused"},
        {&SoundManager::PlayIncreaseCashSoundEffect, "cash"},
        {&SoundManager::PlayCameraMoveSoundEffect, "camera"},
        {&SoundManager::PlayMissionFailedSoundEffect, "lost"},
        {&SoundManager::PlayMissionCompleteSoundEffect, "won"},
        {&SoundManager::PlayEnablePanelSoundEffect, "panel"},
        {&SoundManager::PlayStartSoundEffect, "start"},
    };
    for (const Case& c : cases) {
        // Emptying the record before each call makes the count of one belong to this operation
        // alone.
        a.audio.clear();
        (m.*c.op)();
        ASSERT_EQ(a.audio.played().size(), 1u) << c.clip;
        EXPECT_EQ(a.audio.played()[0].clip, c.clip);
        EXPECT_EQ(a.audio.played()[0].mixer, "SFX");
        EXPECT_FALSE(a.audio.played()[0].loop);
    }
}

TEST_F(SoundManagerTest, TwoEffectsInOneFrameBothPlayOverlapping) {
    SoundManager& m = spawn();
    w.step();
    m.PlayClickSoundEffect();
    m.PlayIncreaseCashSoundEffect();
    ASSERT_EQ(a.audio.played().size(), 2u);
    // Both voices must still sound: the second effect may not cut off the first, though they share
    // a source.
    EXPECT_TRUE(a.audio.is_playing(a.audio.played()[0].voice));
    EXPECT_TRUE(a.audio.is_playing(a.audio.played()[1].voice));
}

TEST_F(SoundManagerTest, ASecondManagerRemovesItselfAndLeavesTheGarageRequest) {
    SoundManager& first = spawn();
    w.step();
    // Set only after the first manager has started, since its start-up clears the request. What is
    // checked is that the duplicate does not clear it again.
    w.prefs().set_int("OpenGarage", 1);
    spawn("SoundManager (2)");
    w.step(2);
    EXPECT_EQ(SoundManager::Instance.get(), &first);
    EXPECT_EQ(w.prefs().get_int("OpenGarage", 0), 1);
    EXPECT_EQ(w.engine.find_objects_of_type<SoundManager>().size(), 1u);
}

TEST_F(SoundManagerTest, TheManagerOutlivesASceneLoad) {
    w.engine.scenes().add("Other", [](Scene&) {});
    spawn();
    w.step();
    w.engine.scenes().load("Other");
    w.step(2);
    // Stops the test here if the manager went with its scene, as the next line calls through the
    // reference.
    ASSERT_TRUE(SoundManager::Instance);
    SoundManager::Instance->PlayClickSoundEffect();
    EXPECT_EQ(a.audio.count("click"), 1);
}

}  // namespace
}  // namespace pc::test
