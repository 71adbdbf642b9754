#pragma once

#include "backends/simulated_ads/ad_card_presenter.hpp"
#include "backends/simulated_ads/report_thread.hpp"
#include "backends/simulated_ads/simulated_ad_settings.hpp"
#include "platform/display_ads_sdk.hpp"
#include "platform/reachability.hpp"
#include "platform/video_ads_sdk.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>

namespace pc {

class Engine;

// Both ad networks, simulated: requests are answered on a background thread after the set
// latency, filled or failed at the set rates; shown ads are cards over the game's UI (see
// AdCardPresenter). Installs its services into the engine for its lifetime; it must go before
// the engine does. With `enabled` off only the reachability is installed.
class SimulatedAds {
public:
    SimulatedAds(Engine& engine, SimulatedAdSettings settings);
    SimulatedAds(const SimulatedAds&) = delete;
    SimulatedAds& operator=(const SimulatedAds&) = delete;
    ~SimulatedAds();

    [[nodiscard]] const SimulatedAdSettings& settings() const { return settings_; }
    void set_offline(bool offline);
    [[nodiscard]] AdCardPresenter& cards() { return cards_; }
    [[nodiscard]] std::size_t pending_reports() const { return reports_.pending(); }

private:
    class Display;
    class Video;
    class ClockFeed;
    friend class Display;
    friend class Video;

    // Decided on the game thread when a request is made.
    [[nodiscard]] bool roll(double rate);
    [[nodiscard]] bool offline() const { return offline_.load(); }

    Engine& engine_;
    SimulatedAdSettings settings_;
    std::atomic<bool> offline_;
    std::mt19937 rng_;
    FixedReachability reachability_;
    AdCardPresenter cards_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<Video> video_;
    std::unique_ptr<ClockFeed> clock_feed_;
    ReportThread reports_;  // last: joined first, before what its work refers to goes
};

}  // namespace pc
