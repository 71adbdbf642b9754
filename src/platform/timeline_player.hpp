#pragma once

#include "platform/component.hpp"

#include <functional>
#include <string>
#include <vector>

namespace pc {

// A sequence of timed cues on the scaled clock. Enabling the component plays it from the
// start; disabling it stops it where it stands. Each cue fires once per play.
class TimelinePlayer final : public Component {
public:
    struct Cue {
        double at = 0;  // seconds from the start of the play
        std::string name;
        std::function<void()> action;
    };

    std::vector<Cue> cues;

    // Adds a cue; cues may be added in any order.
    void add_cue(double at, std::string name, std::function<void()> action);
    [[nodiscard]] double elapsed() const { return elapsed_; }
    [[nodiscard]] bool playing() const { return is_active_and_enabled() && next_ < order_.size(); }

private:
    void on_enable() override;
    void update() override;
    void fire_due();

    std::vector<std::size_t> order_;  // cue indices sorted by time, built at each play
    std::size_t next_ = 0;
    double elapsed_ = 0;
};

}  // namespace pc
