/*
 * Counts frame times in a histogram and reads percentiles back by walking it from the shortest
 * step up.
 */
#include "platform/frame_stats.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace pc {

void FrameStats::add(double seconds) {
    const double ms = std::max(0.0, seconds * 1000.0);
    // 16.67 ms rounds to step 167, which reads back as 16.7 ms.
    const double step = std::min(std::round(ms * 10.0), static_cast<double>(kSteps - 1));
    ++steps_[static_cast<std::size_t>(step)];
    ++count_;
    max_ms_ = std::max(max_ms_, ms);
}

double FrameStats::percentile(double p) const {
    if (count_ == 0) return 0;
    p = std::clamp(p, 0.0, 100.0);
    // For 600 frames p95 is rank 570. The minimum of 1 makes p = 0 mean the shortest frame.
    const auto rank = std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(std::ceil(p / 100.0 * static_cast<double>(count_))));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kSteps; ++i) {
        seen += steps_[i];
        // Capped because rounding up could otherwise report a percentile above the longest frame.
        if (seen >= rank) return i == kSteps - 1 ? max_ms_ : std::min(static_cast<double>(i) / 10.0, max_ms_);
    }
    return max_ms_;
}

std::string FrameStats::summary() const {
    return fmt::format("frames {}: p50 {:.2f} ms, p95 {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms", count(),
                       percentile(50), percentile(95), percentile(99), max());
}

}  // namespace pc
