#include "platform/timeline_player.hpp"

#include "platform/engine.hpp"

#include <algorithm>
#include <numeric>

namespace pc {

void TimelinePlayer::add_cue(double at, std::string name, std::function<void()> action) {
    cues.push_back({at, std::move(name), std::move(action)});
}

void TimelinePlayer::on_enable() {
    order_.resize(cues.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::stable_sort(order_.begin(), order_.end(),
                     [this](std::size_t a, std::size_t b) { return cues[a].at < cues[b].at; });
    next_ = 0;
    elapsed_ = 0;
    fire_due();  // cues at 0 belong to the moment of enabling
}

void TimelinePlayer::update() {
    elapsed_ += engine().time().delta_time();
    fire_due();
}

void TimelinePlayer::fire_due() {
    // A cue may disable this player; stop as soon as that happens.
    while (next_ < order_.size() && is_active_and_enabled()) {
        const Cue& cue = cues[order_[next_]];
        if (cue.at > elapsed_) break;
        ++next_;
        if (cue.action) cue.action();
    }
}

}  // namespace pc
