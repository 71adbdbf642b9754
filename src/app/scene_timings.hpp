#pragma once

#include "platform/frame_stats.hpp"

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace pc {

// What start-up and scene switches cost, for `--scene-timings`: at each scene's first frame a
// line with the time since start (and the wall clock, so that a caller can add the process's
// own start-up) and what the load's frames cost beyond an ordinary frame of the scene before;
// at exit each scene's frame times after its first second, once a switch's own work is over.
class SceneTimings {
public:
    using Clock = std::chrono::steady_clock;
    explicit SceneTimings(Clock::time_point start) : start_(start) {}

    // One frame of `seconds` that showed `scene`, `loading` while a load was under way after
    // it; returns the line to log at a switch or at a hitch (a frame three times an ordinary
    // one, and over 20 ms), else "".
    std::string frame(const std::string& scene, double seconds, bool loading);
    // Per scene, frame times after its first second; then each scene's frame count and the
    // time its frames took in all.
    [[nodiscard]] std::vector<std::string> summary() const;

private:
    [[nodiscard]] double ordinary_frame() const;

    // A second at 60 frames a second: counted in frames, as a driver that queues frames
    // unpaced gets through many in a second of the clock.
    static constexpr int kFirstSecondFrames = 60;
    static constexpr std::size_t kRecentFrames = 120;

    Clock::time_point start_;
    std::string scene_;
    int scene_frames_ = 0;
    double before_ = 0;                // an ordinary frame of the scene before
    std::deque<double> recent_;        // the scene's last frames outside a load
    std::vector<double> load_frames_;  // since a load was asked for
    std::map<std::string, FrameStats> settled_;
    struct Total {
        int frames = 0;
        double seconds = 0;
    };
    std::map<std::string, Total> totals_;  // every frame of each scene
};

}  // namespace pc
