#pragma once

#include "platform/component.hpp"
#include "platform/ref.hpp"
#include "platform/routine.hpp"
#include "platform/texture.hpp"
#include "platform/web.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The slot-list address the managers start with: the sample list shipped with the game,
// unless the build points it at a cross-promotion server.
[[nodiscard]] std::string DefaultSlotListURL();

// Cross-promotion: downloads the slot list, leaves out installed games, keeps the main and
// the backscreen banner lists ready for the banner views and caches their images.
class QOR_Manager final : public Component {
public:
    static constexpr std::string_view kResetMainBanners = "ResetMainBanners";
    static constexpr std::string_view kResetBackscreenBanners = "ResetBackscreenBanners";
    static constexpr double kRotationSeconds = 8.0;
    // 30 days in ticks of 100 ns.
    static constexpr std::int64_t kCacheMaxAgeTicks = 25'920'000'000'000;

    QOR_Manager();

    static inline Ref<QOR_Manager> Instance;
    std::string BundleID = "com.Velmora.Driftmoor";
    std::map<std::string, int> CachedURLs;
    std::map<std::string, TexturePtr> CachedTextures;
    [[nodiscard]] bool Main_QORReady() const { return main_qor_ready_; }
    std::vector<int> includedScreenIDs;
    std::string QOR_AdURL = DefaultSlotListURL();
    std::string QOR_AdURL_Backscreen = DefaultSlotListURL();
    std::vector<std::string> Main_BannerURLs;
    std::vector<std::string> Main_BannerImageURLs;
    std::vector<TexturePtr> Main_BannerTextures;
    [[nodiscard]] bool Backscreen_QORReady() const { return backscreen_qor_ready_; }
    int Backscreen_AdLimit = 3;
    std::vector<std::string> Backscreen_BannerURLs;
    std::vector<std::string> Backscreen_BannerImageURLs;
    std::vector<TexturePtr> Backscreen_BannerTextures;
    [[nodiscard]] const std::vector<std::string>& InstalledApps() const { return installed_apps_; }
    void InstalledApps(std::vector<std::string> apps) { installed_apps_ = std::move(apps); }
    [[nodiscard]] float MainLastUpdated() const { return main_last_updated_; }
    [[nodiscard]] float BackscreenLastUpdated() const { return backscreen_last_updated_; }
    bool UseCaching = true;
    bool CacheCleanedThisSession = false;
    std::optional<nlohmann::json> BackscreenRootNode;
    std::optional<nlohmann::json> MainRootNode;
    bool isAd1 = false;
    bool isAd2 = false;
    bool isAd3 = false;
    bool isAd4 = false;
    bool isAd5 = false;

    // Queries of the banner views; banner numbers are 1-based. Outside the list: "" / null.
    [[nodiscard]] std::string GetAdURL(int bannerIndex, bool isBackscreen);
    [[nodiscard]] TexturePtr GetAdTexture(int bannerIndex, bool isBackscreen);

    void ResetMainBanners();
    void ResetBackscreenBanners();
    // Sends a request and drops the answer.
    void ProcessRequest(std::string URL);

    [[nodiscard]] bool NeedToDownload(const std::string& URL, int TimeStamp);
    void SetCachedTexture(const std::string& URL, int TimeStamp, TexturePtr DLTexture);
    void CleanOldCacheData();

private:
    void awake() override;
    void start() override;
    void update() override;

    void Main_QORReady(bool on) { main_qor_ready_ = on; }
    void Backscreen_QORReady(bool on) { backscreen_qor_ready_ = on; }
    void MainLastUpdated(float t) { main_last_updated_ = t; }
    void BackscreenLastUpdated(float t) { backscreen_last_updated_ = t; }

    void UpdateInstalledPackages();
    Routine FetchBackscreenBanners(bool SkipInstalledCheck);
    Routine FetchMainBanners(std::vector<bool> SkipInstalledCheck = {});
    // One image through the cache; the result goes to `result` (never null).
    Routine FetchBannerImage(std::string imageURL, std::string_view label, TexturePtr& result);
    Routine AwaitAndRelease(WebRequestPtr request);
    // A 2xx answer whose bytes decode as an image: the only kind the cache keeps.
    [[nodiscard]] static bool IsGoodImage(const WebRequest& request);
    void OnQORComplete();
    void DebugLog(std::string_view Message);

    // Requests the slot list; nullopt when the download or the document fails.
    // The main fetch wants the list reversed, which is done with the reading.
    Routine DownloadSlotList(std::string url, std::string_view label, bool reverse,
                             std::optional<nlohmann::json>& out);
    [[nodiscard]] bool RotationFlag(int screen) const;
    [[nodiscard]] std::int64_t NowTicks() const;

    bool main_qor_ready_ = false;
    bool backscreen_qor_ready_ = false;
    std::vector<std::string> installed_apps_;
    float main_last_updated_ = 0;
    float backscreen_last_updated_ = 0;
    std::mt19937 rng_{std::random_device{}()};
};

}  // namespace pc
