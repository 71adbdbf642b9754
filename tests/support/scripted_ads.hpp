/*
 * Stands in for the display and video ad SDKs: calls made by the game are recorded, and an outcome
 * comes when the test asks for it, through the fill, fail, earn, finish and complete methods or
 * through a stored listener. Display loads wait in one queue per ad format and are answered oldest
 * first. Initialisation, reward and video callbacks have a single slot each, so a later call
 * replaces the earlier one. Banners and filled ads are held by shared pointers, which lets a test
 * go on reading their counters and flags while the game uses them.
 */
#pragma once

#include "platform/display_ads_sdk.hpp"
#include "platform/video_ads_sdk.hpp"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace pc::test {

// Ad networks that do nothing by themselves: a test sees every call and answers it when and
// how it likes. Answers go to the game's callbacks directly, on the caller's thread.

class ScriptedBanner final : public BannerView {
public:
    // Leaves `loaded` and `visible` alone, so a test can look at the state between the request and
    // finish_load().
    void load_ad(const AdRequest& request) override { requests.push_back(request); }
    // Does not depend on `loaded`: a show before the load is answered counts and makes the banner
    // visible.
    void show() override {
        ++shows;
        visible = true;
    }
    void hide() override {
        ++hides;
        visible = false;
    }
    [[nodiscard]] bool is_loaded() const override { return loaded; }
    [[nodiscard]] bool is_visible() const override { return visible; }
    // The network's answer: the view appears by itself.
    void finish_load() {
        // Sets the flags directly and leaves `shows` alone, so that counter holds just the calls
        // made through show(). A hide() made before the answer does not last: the banner becomes
        // visible here.
        loaded = true;
        visible = true;
    }

    std::string unit_id;
    AdSize size = AdSize::FullWidthBanner;
    AdPosition position = AdPosition::Top;
    std::vector<AdRequest> requests;
    int shows = 0, hides = 0;
    bool loaded = false, visible = false;
};

class ScriptedInterstitial final : public InterstitialAd {
public:
    // Release wins over `ready`. A test clears `ready` to play an ad that was loaded but can no
    // longer be shown.
    [[nodiscard]] bool can_show() const override { return ready && !released; }
    // Counts without asking can_show(), so a test can also detect a show of an ad that was not
    // ready or already released.
    void show() override { ++shows; }
    void release() override { released = true; }
    [[nodiscard]] bool is_released() const override { return released; }
    [[nodiscard]] AdResponseInfo response_info() const override {
        return {"resp-" + std::to_string(serial), "scripted"};
    }

    int serial = 0;
    bool ready = true, released = false;
    int shows = 0;
};

class ScriptedRewarded final : public RewardedAd {
public:
    [[nodiscard]] bool can_show() const override { return ready && !released; }
    void show(RewardCallback on_reward) override {
        ++shows;
        // Kept until the test calls earn(); a second show replaces the callback of the first.
        reward_callback = std::move(on_reward);
    }
    void release() override { released = true; }
    [[nodiscard]] bool is_released() const override { return released; }
    [[nodiscard]] AdResponseInfo response_info() const override {
        return {"resp-" + std::to_string(serial), "scripted"};
    }
    // The network reports that the user earned the reward of the last show.
    void earn(AdReward reward = {"coins", 10}) {
        // Does nothing before the first show or when the show came with an empty callback. The
        // callback stays stored, so two calls of earn() report two rewards for one show.
        if (reward_callback) reward_callback(std::move(reward));
    }

    int serial = 0;
    bool ready = true, released = false;
    int shows = 0;
    RewardCallback reward_callback;
};

class ScriptedDisplayAds final : public DisplayAdsSdk {
public:
    struct Load {
        std::string unit_id;
        AdRequest request;
    };

    void initialize(std::function<void()> on_complete) override {
        ++initializations;
        // Completion is held back here, so a test can check what the game does while
        // initialisation is still open. A repeated initialize() raises the count and replaces the
        // callback.
        init_callback = std::move(on_complete);
    }
    [[nodiscard]] BannerViewPtr create_banner_view(std::string_view unit_id, AdSize size,
                                                   AdPosition position) override;
    void load_interstitial(std::string_view unit_id, const AdRequest& request,
                           InterstitialLoadCallback done) override;
    void load_rewarded(std::string_view unit_id, const AdRequest& request,
                       RewardedLoadCallback done) override;

    void complete_init() {
        if (init_callback) init_callback();
    }
    // Answers the oldest open interstitial load with a new ad (or the error); the ad, if any.
    std::shared_ptr<ScriptedInterstitial> fill_interstitial();
    void fail_interstitial(AdLoadError error);
    std::shared_ptr<ScriptedRewarded> fill_rewarded();
    void fail_rewarded(AdLoadError error);

    int initializations = 0;
    std::function<void()> init_callback;
    std::vector<std::shared_ptr<ScriptedBanner>> banners;
    std::vector<Load> interstitial_loads, rewarded_loads;  // every load asked for, in order
    // Callbacks still waiting for an answer, oldest at the front; the Load lists above are the
    // history of requests.
    std::deque<InterstitialLoadCallback> open_interstitial_loads;
    std::deque<RewardedLoadCallback> open_rewarded_loads;
    std::vector<std::string> calls;  // "banner", "interstitial", "rewarded" in call order

private:
    int serial_ = 0;
};

class ScriptedVideoAds final : public VideoAdsSdk {
public:
    struct Init {
        std::string game_id;
        bool test_mode = false;
    };

    void initialize(std::string_view game_id, bool test_mode,
                    std::shared_ptr<VideoAdsInitializationListener> listener) override {
        // The id arrives as a view, so it is copied into a string that stays valid after the
        // caller's buffer is gone.
        inits.push_back({std::string(game_id), test_mode});
        init_listener = std::move(listener);
    }
    void load(std::string_view placement_id, std::shared_ptr<VideoAdsLoadListener> listener) override {
        loads.emplace_back(placement_id);
        // One slot whatever the placement: with two loads open, only the later listener can be
        // reached from here.
        load_listener = std::move(listener);
    }
    void show(std::string_view placement_id, std::shared_ptr<VideoAdsShowListener> listener) override {
        shows.emplace_back(placement_id);
        show_listener = std::move(listener);
        // Runs last, when the placement and the listener are already stored, so the hook can read
        // `shows` or answer through `show_listener` from inside the call.
        if (on_show) on_show();
    }

    std::vector<Init> inits;
    std::vector<std::string> loads, shows;
    std::shared_ptr<VideoAdsInitializationListener> init_listener;
    std::shared_ptr<VideoAdsLoadListener> load_listener;
    std::shared_ptr<VideoAdsShowListener> show_listener;
    std::function<void()> on_show;  // what the test wants checked at the moment of showing
};

}  // namespace pc::test
