/*
 * Checks that notes are mixed into a clip with the right length, level and repeatability, and that
 * clips store float samples within half a quantisation step.
 */
#include "platform/audio/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

TEST(Synth, NotesAreMixedAtTheirOffsetsIntoAClipAsLongAsTheLastNote) {
    // The last note ends at 0.2 + 0.1 s, which is 300 samples at rate 1000. Sample 150 falls in
    // the silent gap between 100 and 200.
    const SynthNote notes[] = {{0, 0.1, 1000, 1000, Waveform::Square, 0.5f, 0, 0},
                               {0.2, 0.1, 1000, 1000, Waveform::Square, 0.25f, 0, 0}};
    auto clip = synthesize("two", notes, 1000);
    ASSERT_EQ(clip->samples.size(), 300u);
    EXPECT_EQ(clip->name, "two");
    EXPECT_NEAR(std::abs(clip->sample(10)), 0.5f, 1 / AudioClip::kFullScale);
    EXPECT_EQ(clip->samples[150], 0);
    EXPECT_NEAR(std::abs(clip->sample(250)), 0.25f, 1 / AudioClip::kFullScale);
}

TEST(Synth, EnvelopeStartsAndEndsSilentAndLoudMixesAreScaledNotClipped) {
    // Two identical sines add up to a peak of about 1.8, so the mix has to be scaled down to reach
    // exactly full scale.
    const SynthNote loud[] = {{0, 0.5, 440, 440, Waveform::Sine, 0.9f, 0.05, 0.05},
                              {0, 0.5, 440, 440, Waveform::Sine, 0.9f, 0.05, 0.05}};
    auto clip = synthesize("loud", loud);
    float peak = 0;
    for (std::size_t i = 0; i < clip->samples.size(); ++i) peak = std::max(peak, std::abs(clip->sample(i)));
    EXPECT_NEAR(peak, 1.0f, 1e-4f);
    EXPECT_LT(std::abs(clip->sample(0)), 1e-3f);
    EXPECT_LT(std::abs(clip->sample(clip->samples.size() - 1)), 0.01f);
}

// The samples are compared exactly, so the noise must not depend on the clip's name or on an
// earlier call.
TEST(Synth, NoiseIsTheSameOnEveryRun) {
    const SynthNote n[] = {{0, 0.05, 0, 0, Waveform::Noise, 0.5f}};
    EXPECT_EQ(synthesize("a", n)->samples, synthesize("b", n)->samples);
}

// Values past full scale are clipped, never wrapped round to the other sign.
TEST(AudioClip, SamplesKeepTheirValueWithinAStepAndClipPastFullScale) {
    // 1.0001 lies just past the limit and 7 far past it; both must come back as 1.
    const std::vector<float> in = {-1.5f, -1, -0.25f, 0, 0.1f, 0.5f, 1, 1.0001f, 7};
    const std::vector<float> want = {-1, -1, -0.25f, 0, 0.1f, 0.5f, 1, 1, 1};
    AudioClip c;
    c.set_samples(in);
    ASSERT_EQ(c.samples.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(c.sample(i), want[i], 0.5f / AudioClip::kFullScale) << i;
}

}  // namespace
}  // namespace pc
