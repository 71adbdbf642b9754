#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pc {

// Frame times of a run, summarised as percentiles at exit. Kept as a histogram of 0.1 ms
// steps, so an hour of frames takes the same memory as a second of them.
class FrameStats {
public:
    // Steps of 0.1 ms up to this; longer frames share the last step, read as the longest.
    static constexpr double kRangeMs = 2000.0;

    void add(double seconds);
    [[nodiscard]] std::uint64_t count() const { return count_; }
    // Nearest-rank percentile in milliseconds (p in 0..100), to the nearest 0.1 ms; 0
    // without frames.
    [[nodiscard]] double percentile(double p) const;
    // The longest frame, exactly.
    [[nodiscard]] double max() const { return max_ms_; }
    // "frames 600: p50 4.10 ms, p95 5.20 ms, p99 6.00 ms, max 9.30 ms"
    [[nodiscard]] std::string summary() const;

private:
    static constexpr std::size_t kSteps = static_cast<std::size_t>(kRangeMs * 10) + 1;

    std::array<std::uint32_t, kSteps> steps_{};
    std::uint64_t count_ = 0;
    double max_ms_ = 0;
};

}  // namespace pc
