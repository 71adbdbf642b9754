#pragma once

#include <chrono>
#include <cstdint>

namespace pc {

// Holds an audio device's pull to real time. A real device asks for sound as it plays it; a
// null one (ALSA's "null", a dummy driver) takes every buffer at once, and the thread that
// feeds it then spins a whole core. Told what each callback handed over, the pacer says how
// long to wait so that no more than `lead` seconds of sound are ever ahead of the clock: never
// for a device that plays in real time, about one buffer a callback for one that does not.
class AudioPacer {
public:
    using Clock = std::chrono::steady_clock;
    AudioPacer(int sample_rate, double lead_seconds) : rate_(sample_rate), lead_(to_duration(lead_seconds)) {}

    // `frames` were handed to the device at `now`: the time to wait until (`now` for none).
    [[nodiscard]] Clock::time_point handed(Clock::time_point now, int frames);

private:
    [[nodiscard]] static Clock::duration to_duration(double seconds) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

    int rate_;
    Clock::duration lead_;
    bool started_ = false;
    Clock::time_point origin_{};  // when the first frame handed over would have started to play
    std::uint64_t frames_ = 0;
};

}  // namespace pc
