#include "backends/mix/audio_pacer.hpp"

namespace pc {

AudioPacer::Clock::time_point AudioPacer::handed(Clock::time_point now, int frames) {
    if (!started_) {
        started_ = true;
        origin_ = now;
    }
    frames_ += static_cast<std::uint64_t>(frames > 0 ? frames : 0);
    Clock::time_point played_out = origin_ + to_duration(static_cast<double>(frames_) / rate_);
    // A device that stalled (a suspended laptop, a stopped stream) starts afresh rather than
    // being allowed a burst to catch up with the clock.
    if (played_out + lead_ < now) {
        origin_ = now - to_duration(static_cast<double>(frames_) / rate_);
        return now;
    }
    return played_out - lead_ > now ? played_out - lead_ : now;
}

}  // namespace pc
