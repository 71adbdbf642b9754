/*
 * Drives SoftwareMixer without a device: each test starts voices with play, pulls frames through
 * render and compares the samples with sums worked out by hand. Playback position lives in the
 * mixer, so successive render calls carry on where the last one ended, and changes made between
 * them show in the next block. Most clips and mixers run at 1000 samples a second, so at normal
 * pitch one frame uses one sample.
 */
#include "backends/mix/software_mixer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pc {
namespace {

// Clips hold 16-bit samples: a level comes back within one step of it.
constexpr float kStep = 1 / AudioClip::kFullScale;

// Every sample is the same, so the output shows the gains alone, wherever in the clip it is read.
AudioClipPtr level_clip(float level, int samples, int rate = 1000) {
    auto c = std::make_shared<AudioClip>();
    c->name = "level";
    c->sample_rate = rate;
    c->set_samples(std::vector<float>(static_cast<std::size_t>(samples), level));
    return c;
}

// The buffer is interleaved: frame f of channel c sits at f * channels + c.
std::vector<float> render(SoftwareMixer& m, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * m.channels());
    m.render(out.data(), frames);
    return out;
}

TEST(SoftwareMixer, VoicesAddUpThroughTheirMixerGainOnEveryChannel) {
    SoftwareMixer m(1000, 2);
    auto music = std::make_shared<AudioMixer>("Music", "MusicVolume");
    // 10^(-6.0206 / 20) is 0.5, so the music adds 0.2 and the half-volume voice 0.1: 0.3 in all.
    music->set_float("MusicVolume", -6.0206f);
    m.play({level_clip(0.4f, 100), 1.0f, false, music});
    m.play({level_clip(0.2f, 100), 0.5f, false, nullptr});
    auto out = render(m, 10);
    for (float s : out) EXPECT_NEAR(s, 0.4f * 0.5f + 0.2f * 0.5f, 1e-4f);
}

// Panned, the far speaker fades and the near one keeps the voice's level; a mono device
// hears it unpanned.
TEST(SoftwareMixer, APannedVoiceFadesInTheFarSpeakerOnly) {
    SoftwareMixer m(1000, 2);
    VoiceRequest r{level_clip(0.4f, 1000), 1.0f, true, nullptr};
    r.pan = -0.5f;
    VoiceId v = m.play(r);
    // Indexes 6 and 7 are the left and right samples of the fourth and last frame. Pan -0.5 leaves
    // the right side 1 - 0.5 of its level.
    auto out = render(m, 4);
    EXPECT_NEAR(out[6], 0.4f, kStep);         // left
    EXPECT_NEAR(out[7], 0.4f * 0.5f, kStep);  // right
    m.set_pan(v, 1);
    out = render(m, 4);
    EXPECT_NEAR(out[6], 0.0f, kStep);
    EXPECT_NEAR(out[7], 0.4f, kStep);
    m.set_pan(v, 0);
    out = render(m, 4);
    EXPECT_NEAR(out[6], 0.4f, kStep);
    EXPECT_NEAR(out[7], 0.4f, kStep);

    // The request still carries pan -0.5, yet the single channel must get the full 0.4.
    SoftwareMixer mono(1000, 1);
    mono.play(r);
    EXPECT_NEAR(render(mono, 4)[3], 0.4f, kStep);
}

TEST(SoftwareMixer, MixerChangesApplyToVoicesAlreadyPlaying) {
    SoftwareMixer m(1000, 1);
    auto sfx = std::make_shared<AudioMixer>("SFX", "SFXVolume");
    m.play({level_clip(0.5f, 1000), 1.0f, true, sfx});
    EXPECT_NEAR(render(m, 4)[3], 0.5f, kStep);
    sfx->set_float("SFXVolume", AudioMixer::kMinDecibels);
    // Compared exactly: the lowest setting must give true silence, not just a very faint sound.
    EXPECT_EQ(render(m, 4)[3], 0.0f);
}

TEST(SoftwareMixer, AOneShotEndsAndIsReportedFinished) {
    SoftwareMixer m(1000, 1);
    VoiceId v = m.play({level_clip(0.5f, 10), 1.0f, false, nullptr});
    EXPECT_TRUE(m.is_playing(v));
    // The clip's 10 samples fill frames 0 to 9, so frame 5 is inside it and frame 15 is past its
    // end.
    auto out = render(m, 20);
    EXPECT_NEAR(out[5], 0.5f, kStep);
    EXPECT_EQ(out[15], 0.0f);
    EXPECT_FALSE(m.is_playing(v));
}

TEST(SoftwareMixer, ALoopWrapsAroundWithoutEnding) {
    SoftwareMixer m(1000, 1);
    auto c = std::make_shared<AudioClip>();
    c->sample_rate = 1000;
    c->set_samples(std::vector<float>{0.1f, 0.2f, 0.3f});
    VoiceId v = m.play({c, 1.0f, true, nullptr});
    // With three samples, frames 3 and 6 both land on the first sample again.
    auto out = render(m, 7);
    EXPECT_NEAR(out[3], 0.1f, kStep);
    EXPECT_NEAR(out[6], 0.1f, kStep);
    EXPECT_TRUE(m.is_playing(v));
}

TEST(SoftwareMixer, PauseSilencesAndResumesWhereItStopped) {
    SoftwareMixer m(1000, 1);
    auto c = std::make_shared<AudioClip>();
    c->sample_rate = 1000;
    c->set_samples(std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f});
    VoiceId v = m.play({c, 1.0f, false, nullptr});
    // Uses up 0.1 and 0.2, so 0.3 must come first after the pause, however many silent frames pass
    // between.
    render(m, 2);
    m.set_paused(true);
    for (float s : render(m, 50)) EXPECT_EQ(s, 0.0f);
    EXPECT_TRUE(m.is_playing(v));
    m.set_paused(false);
    auto out = render(m, 2);
    EXPECT_NEAR(out[0], 0.3f, kStep);
    EXPECT_NEAR(out[1], 0.4f, kStep);
}

TEST(SoftwareMixer, ClipsAtAnotherRateAreResampled) {
    SoftwareMixer m(2000, 1);
    auto c = std::make_shared<AudioClip>();
    c->sample_rate = 1000;
    c->set_samples(std::vector<float>{0.0f, 1.0f, 0.0f});
    m.play({c, 1.0f, false, nullptr});
    // Each frame moves 1000 / 2000 = 0.5 samples on: the frames read positions 0, 0.5, 1 and 1.5.
    auto out = render(m, 4);
    EXPECT_NEAR(out[1], 0.5f, kStep);  // halfway between the first two samples
    EXPECT_NEAR(out[2], 1.0f, kStep);
}

// A rising ramp read back at the voice's pitch: each output frame moves `pitch` samples on.
TEST(SoftwareMixer, PitchSetsThePlaybackRateAtStartAndWhilePlaying) {
    SoftwareMixer m(1000, 1);
    auto ramp = std::make_shared<AudioClip>();
    ramp->sample_rate = 1000;
    std::vector<float> rising;
    for (int i = 0; i < 100; ++i) rising.push_back(static_cast<float>(i) / 100);
    ramp->set_samples(rising);
    VoiceId v = m.play({ramp, 1.0f, false, nullptr, 2.0f});
    // At pitch 2 the four frames read samples 0, 2, 4 and 6, which leaves the voice at sample 8,
    // worth 0.08.
    auto out = render(m, 4);
    EXPECT_NEAR(out[1] - out[0], 0.02f, kStep);
    m.set_pitch(v, 0.5f);
    out = render(m, 4);
    EXPECT_NEAR(out[0], 0.08f, kStep);  // carries on from where it was
    EXPECT_NEAR(out[1] - out[0], 0.005f, kStep);
    m.set_pitch(v, 0.0f);  // refused: plays as recorded
    out = render(m, 2);
    EXPECT_NEAR(out[1] - out[0], 0.01f, kStep);
}

TEST(SoftwareMixer, StopAndOutputClampAreApplied) {
    SoftwareMixer m(1000, 1);
    VoiceId a = m.play({level_clip(0.9f, 100), 1.0f, false, nullptr});
    m.play({level_clip(0.9f, 100), 1.0f, false, nullptr});
    // 0.9 + 0.9 = 1.8 is held to full scale.
    EXPECT_EQ(render(m, 1)[0], 1.0f);
    m.stop(a);
    EXPECT_FALSE(m.is_playing(a));
    EXPECT_NEAR(render(m, 1)[0], 0.9f, kStep);
}

}  // namespace
}  // namespace pc
