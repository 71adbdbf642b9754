/*
 * Checks that the synthesizer places notes by time, fades them in and out, scales loud mixes down
 * and gives repeatable noise.
 */
#include "platform/audio/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

TEST(Synth, NotesAreMixedAtTheirOffsetsIntoAClipAsLongAsTheLastNote) {
    // At 1000 samples a second the last note ends at 0.2 + 0.1 = 0.3 s, hence 300 samples. Sample
    // 150 lies in the gap between the notes.
    const SynthNote notes[] = {{0, 0.1, 1000, 1000, Waveform::Square, 0.5f, 0, 0},
                               {0.2, 0.1, 1000, 1000, Waveform::Square, 0.25f, 0, 0}};
    auto clip = synthesize("two", notes, 1000);
    ASSERT_EQ(clip->samples.size(), 300u);
    EXPECT_EQ(clip->name, "two");
    EXPECT_FLOAT_EQ(std::abs(clip->samples[10]), 0.5f);
    EXPECT_EQ(clip->samples[150], 0.0f);
    EXPECT_FLOAT_EQ(std::abs(clip->samples[250]), 0.25f);
}

TEST(Synth, EnvelopeStartsAndEndsSilentAndLoudMixesAreScaledNotClipped) {
    // Two equal sines at 0.9 add up to 1.8, so the mix must be scaled down to a peak of 1.
    const SynthNote loud[] = {{0, 0.5, 440, 440, Waveform::Sine, 0.9f, 0.05, 0.05},
                              {0, 0.5, 440, 440, Waveform::Sine, 0.9f, 0.05, 0.05}};
    auto clip = synthesize("loud", loud);
    float peak = 0;
    for (float s : clip->samples) peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 1.0f, 1e-4f);
    EXPECT_LT(std::abs(clip->samples.front()), 1e-3f);
    EXPECT_LT(std::abs(clip->samples.back()), 0.01f);
}

TEST(Synth, NoiseIsTheSameOnEveryRun) {
    const SynthNote n[] = {{0, 0.05, 0, 0, Waveform::Noise, 0.5f}};
    EXPECT_EQ(synthesize("a", n)->samples, synthesize("b", n)->samples);
}

}  // namespace
}  // namespace pc
