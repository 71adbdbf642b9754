/*
 * Checks that a mixer keeps its one exposed parameter in decibels, limited to -80 to 20, and
 * derives a linear gain from it.
 */
#include "platform/audio/audio_mixer.hpp"

#include "platform/log.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pc {
namespace {

TEST(AudioMixer, ExposedParameterSetsDecibelsAndTheMatchingGain) {
    struct Case {
        float db, stored, gain;
    };
    AudioMixer m("Music", "MusicVolume");
    const float inf = std::numeric_limits<float>::infinity();
    // The gain is 10^(dB / 20): -20 gives 0.1, and 40 is stored as 20 and gives 10.
    for (Case c : {Case{0, 0, 1}, Case{-6.0206f, -6.0206f, 0.5f}, Case{-20, -20, 0.1f}, Case{-80, -80, 0},
                   Case{-inf, -80, 0}, Case{-200, -80, 0}, Case{40, 20, 10}}) {
        ASSERT_TRUE(m.set_float("MusicVolume", c.db)) << c.db;
        EXPECT_FLOAT_EQ(*m.get_float("MusicVolume"), c.stored) << c.db;
        EXPECT_NEAR(m.gain(), c.gain, 1e-4f) << c.db;
    }
}

TEST(AudioMixer, UnknownParameterOrNaNIsRefusedWithALogLineAndKeepsTheSetting) {
    LogCapture log;
    AudioMixer m("SFX", "SFXVolume");
    m.set_float("SFXVolume", -6.0206f);
    EXPECT_FALSE(m.set_float("MusicVolume", 0));
    // NaN compares false with both limits, so it needs a check of its own.
    EXPECT_FALSE(m.set_float("SFXVolume", std::nanf("")));
    EXPECT_FALSE(m.get_float("MusicVolume").has_value());
    EXPECT_NEAR(*m.get_float("SFXVolume"), -6.0206f, 1e-5f);
    EXPECT_NEAR(m.gain(), 0.5f, 1e-4f);
    // Only the two refused writes log; reading an unknown name does not.
    EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
}  // namespace pc
