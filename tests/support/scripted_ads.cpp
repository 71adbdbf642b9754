/*
 * Plays an ad network whose answers the test decides. A load call records its request and queues
 * its callback without answering. The test later calls a fill or fail method, which answers the
 * oldest waiting load of that kind, so loads complete in the order they were made.
 */
#include "support/scripted_ads.hpp"

namespace pc::test {

BannerViewPtr ScriptedDisplayAds::create_banner_view(std::string_view unit_id, AdSize size,
                                                     AdPosition position) {
    auto b = std::make_shared<ScriptedBanner>();
    b->unit_id = std::string(unit_id);
    b->size = size;
    b->position = position;
    // The list shares ownership with the caller, so a test can still inspect a banner the caller
    // has dropped.
    banners.push_back(b);
    calls.emplace_back("banner");
    return b;
}

void ScriptedDisplayAds::load_interstitial(std::string_view unit_id, const AdRequest& request,
                                           InterstitialLoadCallback done) {
    interstitial_loads.push_back({std::string(unit_id), request});
    open_interstitial_loads.push_back(std::move(done));
    calls.emplace_back("interstitial");
}

void ScriptedDisplayAds::load_rewarded(std::string_view unit_id, const AdRequest& request,
                                       RewardedLoadCallback done) {
    rewarded_loads.push_back({std::string(unit_id), request});
    open_rewarded_loads.push_back(std::move(done));
    calls.emplace_back("rewarded");
}

std::shared_ptr<ScriptedInterstitial> ScriptedDisplayAds::fill_interstitial() {
    // With no load waiting, nothing is called and the result is null.
    if (open_interstitial_loads.empty()) return nullptr;
    auto done = std::move(open_interstitial_loads.front());
    // Removed before the callback runs, so a new load made inside it joins a queue that no longer
    // holds this one.
    open_interstitial_loads.pop_front();
    auto ad = std::make_shared<ScriptedInterstitial>();
    ad->serial = ++serial_;
    done(ad, std::nullopt);
    return ad;
}

void ScriptedDisplayAds::fail_interstitial(AdLoadError error) {
    if (open_interstitial_loads.empty()) return;
    auto done = std::move(open_interstitial_loads.front());
    open_interstitial_loads.pop_front();
    done(nullptr, std::move(error));
}

std::shared_ptr<ScriptedRewarded> ScriptedDisplayAds::fill_rewarded() {
    if (open_rewarded_loads.empty()) return nullptr;
    auto done = std::move(open_rewarded_loads.front());
    open_rewarded_loads.pop_front();
    auto ad = std::make_shared<ScriptedRewarded>();
    // Both kinds of ad draw on one counter: an interstitial filled first gets 1, a rewarded ad
    // after it 2.
    ad->serial = ++serial_;
    done(ad, std::nullopt);
    return ad;
}

void ScriptedDisplayAds::fail_rewarded(AdLoadError error) {
    if (open_rewarded_loads.empty()) return;
    auto done = std::move(open_rewarded_loads.front());
    open_rewarded_loads.pop_front();
    done(nullptr, std::move(error));
}

}  // namespace pc::test
