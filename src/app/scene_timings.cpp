#include "app/scene_timings.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace pc {

std::string SceneTimings::frame(const std::string& scene, double seconds) {
    auto now = Clock::now();
    double since_start = std::chrono::duration<double>(now - start_).count();
    if (scene == scene_) {
        if (++scene_frames_ > kFirstSecondFrames) settled_[scene].add(seconds);
        switch_frames_.push_back(seconds);
        return "";
    }
    // The frames since the last switch, the new scene's first included: their sum beyond the
    // median frame is the switch's own work, fades and waits left out.
    switch_frames_.push_back(seconds);
    std::vector<double> sorted = switch_frames_;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2], extra = 0;
    for (double s : switch_frames_) extra += std::max(s - median, 0.0);
    auto epoch_us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::string line = fmt::format(
        "timing: {} first frame at {:.3f} s (wall clock {} us); {} frames since the last switch, "
        "longest {:.1f} ms, {:.1f} ms beyond the median frame, this frame {:.1f} ms",
        scene, since_start, epoch_us.count(), switch_frames_.size(), sorted.back() * 1000, extra * 1000,
        seconds * 1000);
    scene_ = scene;
    scene_frames_ = 1;
    switch_frames_.clear();
    return line;
}

std::vector<std::string> SceneTimings::summary() const {
    std::vector<std::string> out;
    for (const auto& [scene, stats] : settled_)
        out.push_back(fmt::format("timing: {} after its first second: {}", scene, stats.summary()));
    return out;
}

}  // namespace pc
