#include "app/scene_timings.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace pc {

std::string SceneTimings::frame(const std::string& scene, double seconds, bool loading) {
    Total& total = totals_[scene];
    ++total.frames;
    total.seconds += seconds;
    if (scene == scene_) {
        if (loading) {
            load_frames_.push_back(seconds);
            return "";
        }
        if (++scene_frames_ > kFirstSecondFrames) settled_[scene].add(seconds);
        std::string hitch;
        // Until the scene has frames of its own, the scene before tells what is ordinary. A
        // hitch is over 20 ms whatever is ordinary, so the median is only taken for those.
        double ordinary = seconds <= 0.020 ? 0 : recent_.size() >= 10 ? ordinary_frame() : before_;
        if (ordinary > 0 && seconds > std::max(3 * ordinary, 0.020))
            hitch = fmt::format(
                "timing: a hitch in {}: frame {} of the scene took {:.1f} ms, an ordinary one {:.1f} ms",
                scene, scene_frames_, seconds * 1000, ordinary * 1000);
        recent_.push_back(seconds);
        if (recent_.size() > kRecentFrames) recent_.pop_front();
        return hitch;
    }
    // The load's frames and the new scene's first: their cost beyond an ordinary frame of the
    // scene before is the switch's own work, the loading screen's fades and waits left out.
    load_frames_.push_back(seconds);
    const double ordinary = ordinary_frame();
    double work = 0;
    std::string frames;
    for (double s : load_frames_) {
        work += std::max(s - ordinary, 0.0);
        frames += fmt::format("{}{:.1f}", frames.empty() ? "" : " ", s * 1000);
    }
    double since_start = std::chrono::duration<double>(Clock::now() - start_).count();
    auto epoch_us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::string line = fmt::format(
        "timing: {} first frame at {:.3f} s (wall clock {} us); the load's frames {} ms, {:.1f} ms beyond "
        "an ordinary frame of {:.1f} ms",
        scene, since_start, epoch_us.count(), frames, work * 1000, ordinary * 1000);
    scene_ = scene;
    scene_frames_ = 1;
    before_ = ordinary;
    recent_.clear();
    load_frames_.clear();
    return line;
}

// The median, so a few hitches hardly shift it; an even count takes the upper middle value.
double SceneTimings::ordinary_frame() const {
    if (recent_.empty()) return 0;
    std::vector<double> sorted(recent_.begin(), recent_.end());
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                     sorted.end());
    return sorted[sorted.size() / 2];
}

std::vector<std::string> SceneTimings::summary() const {
    std::vector<std::string> out;
    for (const auto& [scene, stats] : settled_)
        out.push_back(fmt::format("timing: {} after its first second: {}", scene, stats.summary()));
    for (const auto& [scene, total] : totals_)
        out.push_back(fmt::format("timing: {}: all {} frames took {:.1f} ms", scene, total.frames,
                                  total.seconds * 1000));
    return out;
}

}  // namespace pc
