#pragma once

#include "platform/frame_stats.hpp"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace pc {

// What start-up and scene switches cost, for `--scene-timings`: at each scene's first frame a
// line with the time since start (and the wall clock, so a caller can add the process's own
// start-up), and what the frames of the switch cost beyond an ordinary frame; at exit each
// scene's frame times after its first second (60 frames), when a switch's own work is over.
class SceneTimings {
public:
    using Clock = std::chrono::steady_clock;
    explicit SceneTimings(Clock::time_point start) : start_(start) {}

    // One frame of `seconds` that showed `scene`; returns the line to log at a switch, else "".
    std::string frame(const std::string& scene, double seconds);
    // Per scene, frame times after its first second.
    [[nodiscard]] std::vector<std::string> summary() const;

private:
    Clock::time_point start_;
    std::string scene_;
    // A second at 60 frames a second: counted in frames, as a driver that queues frames
    // unpaced gets through many in a second of the clock.
    static constexpr int kFirstSecondFrames = 60;
    int scene_frames_ = 0;
    std::vector<double> switch_frames_;
    std::map<std::string, FrameStats> settled_;
};

}  // namespace pc
