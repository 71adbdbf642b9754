#pragma once

#include "platform/component.hpp"
#include "platform/ref.hpp"
#include "platform/routine.hpp"
#include "platform/video_ads_sdk.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

class Text;

// Drives the second ad network, which serves every rewarded video of the game. A screen sets
// `rewardIndex` and calls ShowRewardedVideo2(); a video watched to the end pays that code.
class PlexaAdsManager final : public Component {
public:
    static constexpr std::string_view kNotReadyText = "AD NOT READY!";

    static inline Ref<PlexaAdsManager> Instance;
    std::string GameID = "5130467";
    std::string mySurfacingID = "rewardedVideo";
    bool TestMode = true;
    int rewardIndex = 0;
    Ref<Text> notReadyText;

    PlexaAdsManager();

    void ShowRewardedVideo2();
    void InitializeAds();
    void LoadAd();
    void GiveReward();

    // Listener reports, on the game thread (the SDK's own threads hand them over first).
    void OnInitializationComplete();
    void OnInitializationFailed(VideoAdsInitializationError error, const std::string& message);
    void OnAdsAdLoaded(const std::string& placementId);
    void OnAdsFailedToLoad(const std::string& placementId, VideoAdsLoadError error,
                           const std::string& message);
    void OnAdsShowFailure(const std::string& placementId, VideoAdsShowError error,
                          const std::string& message);
    void OnAdsShowStart(const std::string& placementId);
    void OnAdsShowClick(const std::string& placementId);
    void OnAdsShowComplete(const std::string& placementId, VideoAdsShowCompletionState state);

    [[nodiscard]] bool IsLoaded() const { return _loaded; }

private:
    class Listener;

    void awake() override;
    void on_destroy() override;

    Routine NotReady();
    void show_not_ready(bool on);
    [[nodiscard]] VideoAdsSdk* Sdk() const;
    // The placement of the show under way, consumed by its first end report.
    bool EndShow(const std::string& placementId);
    void SetAudioPause(bool on);

    bool _loaded = false;
    std::optional<std::string> showing_;
    std::shared_ptr<Listener> listener_;
};

}  // namespace pc
