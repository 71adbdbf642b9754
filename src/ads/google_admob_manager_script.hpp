#pragma once

#include "platform/component.hpp"
#include "platform/display_ads_sdk.hpp"
#include "platform/ref.hpp"
#include "platform/routine.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace pc {

class GameObject;

// Drives the first ad network: the bottom banner, interstitials between phases of play and
// rewarded ads. Lives for the whole run once created; a later copy removes itself.
class GoogleAdmobManagerScript final : public Component {
public:
    // Every request carries this one targeting keyword.
    static constexpr std::string_view kTargetingKeyword = "pellacourt-sample";

    static inline Ref<GoogleAdmobManagerScript> Instance;
    Ref<GameObject> AdLoadingPanel;
    std::string bannerID;
    std::string interstitialID;
    std::string rewardedID;
    BannerViewPtr _bannerView;
    InterstitialAdPtr interstitialAd;
    RewardedAdPtr rewardedAd;
    int rewardIndex = 0;

    GoogleAdmobManagerScript();

    void ShowBanner();
    void HideBanner();
    void ShowInterstitialAd();
    void LoadBanner();
    void CreateBannerView();
    void LoadInterstitialAd();
    void LoadRewardedAd();
    void ShowRewardedAd();
    void GiveReward();

private:
    void awake() override;
    void start() override;
    void on_destroy() override;

    Routine ShowInterstitial();
    void OnInitializationComplete();
    void OnInterstitialLoaded(InterstitialAdPtr ad, std::optional<AdLoadError> error);
    void OnRewardedLoaded(RewardedAdPtr ad, std::optional<AdLoadError> error);
    void OnUserEarnedReward(const AdReward& reward);

    [[nodiscard]] AdRequest CreateAdRequest() const;
    [[nodiscard]] DisplayAdsSdk* Sdk() const;
    [[nodiscard]] bool AdsRemoved() const;
    void SetLoadingPanel(bool on);

    bool duplicate_ = false;
    InterstitialAdPtr last_shown_;  // so that overlapping show routines show one ad, not two
};

}  // namespace pc
