#include "platform/frame_stats.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace pc {

double FrameStats::percentile(double p) const {
    if (ms_.empty()) return 0;
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    p = std::clamp(p, 0.0, 100.0);
    auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[rank == 0 ? 0 : rank - 1];
}

std::string FrameStats::summary() const {
    return fmt::format("frames {}: p50 {:.2f} ms, p95 {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms", count(),
                       percentile(50), percentile(95), percentile(99), max());
}

}  // namespace pc
