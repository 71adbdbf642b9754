#pragma once

#include <string>
#include <vector>

namespace pc {

// Frame times of a run, summarised as percentiles at exit.
class FrameStats {
public:
    void add(double seconds) { ms_.push_back(seconds * 1000.0); }
    [[nodiscard]] std::size_t count() const { return ms_.size(); }
    // Nearest-rank percentile in milliseconds (p in 0..100); 0 without frames.
    [[nodiscard]] double percentile(double p) const;
    [[nodiscard]] double max() const { return percentile(100); }
    // "frames 600: p50 4.10 ms, p95 5.20 ms, p99 6.00 ms, max 9.30 ms"
    [[nodiscard]] std::string summary() const;

private:
    std::vector<double> ms_;
};

}  // namespace pc
