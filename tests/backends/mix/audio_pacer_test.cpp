#include "backends/mix/audio_pacer.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

using Clock = AudioPacer::Clock;
using std::chrono::milliseconds;

// 1,000 frames a second keep the sums readable: a buffer of 100 frames plays for 100 ms.
constexpr int kRate = 1000;
constexpr int kBuffer = 100;

TEST(AudioPacer, ADeviceThatPlaysInRealTimeIsNeverHeld) {
    AudioPacer pacer(kRate, 0.3);
    Clock::time_point t0{};
    // A device that keeps two buffers queued asks for the next one as each finishes playing.
    for (int i = 0; i < 50; ++i) {
        Clock::time_point now = t0 + milliseconds(100 * i);
        EXPECT_EQ(pacer.handed(now, kBuffer), now) << "callback " << i;
    }
}

TEST(AudioPacer, ADeviceThatTakesEveryBufferAtOnceIsHeldToTheClock) {
    AudioPacer pacer(kRate, 0.3);
    Clock::time_point now{};
    // The null device returns at once: the callback runs again as soon as its wait is over.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pacer.handed(now, kBuffer), now) << "within the lead, callback " << i;
    for (int i = 3; i < 40; ++i) {
        Clock::time_point until = pacer.handed(now, kBuffer);
        // 100 ms of sound a callback, no more than 300 ms of it ahead of the clock.
        EXPECT_EQ(until, Clock::time_point{} + milliseconds(100 * (i + 1) - 300)) << "callback " << i;
        now = until;
    }
}

TEST(AudioPacer, AfterAStallTheDeviceIsNotHeldNorAllowedABurst) {
    AudioPacer pacer(kRate, 0.3);
    Clock::time_point t0{};
    for (int i = 0; i < 5; ++i) (void)pacer.handed(t0 + milliseconds(100 * i), kBuffer);
    // Ten seconds with no callback, then the device pulls as fast as it can: it gets the lead's
    // worth at once, as after a start, and not the ten seconds it missed.
    Clock::time_point back = t0 + milliseconds(10'400);
    EXPECT_EQ(pacer.handed(back, kBuffer), back);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pacer.handed(back, kBuffer), back) << "within the lead, callback " << i;
    EXPECT_EQ(pacer.handed(back, kBuffer), back + milliseconds(100));
}

}  // namespace
}  // namespace pc
