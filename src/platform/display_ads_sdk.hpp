#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace pc {

// The first ad network as the game sees it: a banner view, interstitials and rewarded ads.
// Reached as engine.service<DisplayAdsSdk>(); absent when ads are switched off.
//
// Threads: every operation is called on the game thread, but every callback given to the
// SDK (initialisation, load results, rewards) may run on any thread, as a real SDK's do. A
// callback must hand its work to engine.main_thread() before it touches the scene.

// A fresh request for one ad, with its targeting keywords.
class AdRequest {
public:
    AdRequest& add_keyword(std::string keyword) {
        keywords_.insert(std::move(keyword));
        return *this;
    }
    [[nodiscard]] const std::set<std::string>& keywords() const { return keywords_; }

private:
    std::set<std::string> keywords_;
};

struct AdLoadError {
    int code = 0;
    std::string domain;
    std::string message;
    [[nodiscard]] std::string to_string() const;
};

struct AdResponseInfo {
    std::string response_id;
    std::string adapter;
    [[nodiscard]] std::string to_string() const;
};

// What the network says the user earned; the game decides the actual reward itself.
struct AdReward {
    std::string type;
    double amount = 0;
};

enum class AdSize {
    FullWidthBanner,  // as wide as the screen, the network's banner height
};

enum class AdPosition { Top, Bottom };

class BannerView {
public:
    virtual ~BannerView() = default;
    // The view becomes visible by itself when the load completes.
    virtual void load_ad(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    [[nodiscard]] virtual bool is_loaded() const = 0;
    [[nodiscard]] virtual bool is_visible() const = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    [[nodiscard]] virtual bool can_show() const = 0;
    virtual void show() = 0;
    // Frees the ad; a released ad can no longer be shown.
    virtual void release() = 0;
    [[nodiscard]] virtual bool is_released() const = 0;
    [[nodiscard]] virtual AdResponseInfo response_info() const = 0;
};

class RewardedAd {
public:
    using RewardCallback = std::function<void(AdReward)>;

    virtual ~RewardedAd() = default;
    [[nodiscard]] virtual bool can_show() const = 0;
    // `on_reward` runs (on any thread) when the user has watched enough to earn the reward.
    virtual void show(RewardCallback on_reward) = 0;
    virtual void release() = 0;
    [[nodiscard]] virtual bool is_released() const = 0;
    [[nodiscard]] virtual AdResponseInfo response_info() const = 0;
};

using BannerViewPtr = std::shared_ptr<BannerView>;
using InterstitialAdPtr = std::shared_ptr<InterstitialAd>;
using RewardedAdPtr = std::shared_ptr<RewardedAd>;

// A load answers with an ad, or with an error, or (a faulty network) with neither.
using InterstitialLoadCallback = std::function<void(InterstitialAdPtr, std::optional<AdLoadError>)>;
using RewardedLoadCallback = std::function<void(RewardedAdPtr, std::optional<AdLoadError>)>;

class DisplayAdsSdk {
public:
    virtual ~DisplayAdsSdk() = default;
    virtual void initialize(std::function<void()> on_complete) = 0;
    [[nodiscard]] virtual BannerViewPtr create_banner_view(std::string_view unit_id, AdSize size,
                                                           AdPosition position) = 0;
    virtual void load_interstitial(std::string_view unit_id, const AdRequest& request,
                                   InterstitialLoadCallback done) = 0;
    virtual void load_rewarded(std::string_view unit_id, const AdRequest& request,
                               RewardedLoadCallback done) = 0;
};

}  // namespace pc
