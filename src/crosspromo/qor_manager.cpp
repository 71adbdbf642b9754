/*
 * Downloads the slot lists, builds the main and backscreen banner lists from them and fetches
 * their images through a memory and a file cache. A fetch routine fills its lists over several
 * frames and raises its ready flag last; the banner views and the resets wait for that flag, so a
 * rebuild is not read or wiped halfway. The parsed documents are kept for later rebuilds. Parsing
 * and selection are left to the pc::qor functions, while the installed names, documents and cache
 * maps are shared by the routines through the manager.
 */
#include "crosspromo/qor_manager.hpp"

#include "core/asset_folder.hpp"
#include "crosspromo/jar_loader.hpp"
#include "crosspromo/slot_list.hpp"
#include "platform/engine.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/wall_clock.hpp"
#include "platform/web.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace pc {
namespace {

constexpr std::string_view kMain = "Main";
constexpr std::string_view kBackscreen = "Backscreen";
constexpr std::string_view kRerunNote = "(This is a re-run to include apps already installed)";

// Keys count from 0 while screens count from 1: screen 1 is kept under "QOR_ADSlot_0". Changing
// the format would lose the stored rotation positions.
std::string slot_key(int screen) { return fmt::format("QOR_ADSlot_{}", screen - 1); }

}  // namespace

// Tries a non-empty environment variable, then the address compiled in, then the bundled file.
// Both address members use it as their initialiser, so the variable is read when the manager is
// constructed and later changes to it have no effect.
std::string DefaultSlotListURL() {
    // The setting that points the game at a real server.
    if (const char* url = std::getenv("PELLACOURT_PROMO_URL"); url && *url) return url;
#ifdef PELLACOURT_QOR_SLOT_LIST_URL
    return PELLACOURT_QOR_SLOT_LIST_URL;
#else
    return "file://" + (asset_folder() / "crosspromo" / "ad" / "1.json").string();
#endif
}

QOR_Manager::QOR_Manager() {
    bind_method(kResetMainBanners, [this] { ResetMainBanners(); });
    bind_method(kResetBackscreenBanners, [this] { ResetBackscreenBanners(); });
}

void QOR_Manager::awake() {
    Instance = this;
    DebugLog("QOR Manager is awake!");
}

void QOR_Manager::start() {
    // Comes before the fetches because their filters read installed_apps_; with the list still
    // empty, no game would count as installed.
    UpdateInstalledPackages();
    start_routine(FetchMainBanners());
    start_routine(FetchBackscreenBanners(false));
    // The timer rotates the main list and leaves the backscreen list alone. A tick that lands
    // during a rebuild does nothing, since ResetMainBanners returns while the list is not ready.
    invoke_repeating(kResetMainBanners, kRotationSeconds, kRotationSeconds);
}

void QOR_Manager::update() {
    if (engine().input().get_key_down("g")) ResetMainBanners();
}

void QOR_Manager::UpdateInstalledPackages() {
    DebugLog("Updating Installed packages!");
    installed_apps_.clear();
    const std::string answers[] = {JarLoader::GetPackageList(engine(), "com.velmora."),
                                   JarLoader::GetPackageList(engine(), "com.qastel.")};
    if (answers[0].empty() && answers[1].empty()) {
        DebugLog("Installed package list was null or empty!");
        return;
    }
    for (const auto& answer : answers) {
        if (answer.empty()) continue;
        auto names = qor::ParsePackageAnswer(answer);
        if (names.empty()) log_info("Installed package array length was 0");
        for (auto& n : names) installed_apps_.push_back(std::move(n));
    }
}

// `out` is a reference held across the suspension, so what it names must outlive this routine; the
// callers pass members of the manager. It stays nullopt on failure, which the callers take as the
// sign to stop.
Routine QOR_Manager::DownloadSlotList(std::string url, std::string_view label, bool reverse,
                                      std::optional<nlohmann::json>& out) {
    Web* web = engine().service<Web>();
    if (!web) {
        log_error("QOR ({}): no web service to fetch the slot list", label);
        co_return;
    }
    // Read on the web worker: a list of many megabytes must not cost a frame. A list that
    // does not read comes back as the reason, apart from a download that failed.
    WebRequestPtr request = web->get(url, [reverse](std::vector<std::uint8_t>& bytes, std::string&) {
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::string error;
        auto root = qor::ParseSlotList(text, error);
        // The type of the result carries the outcome: a string is the parse error, a json value is
        // the document. The lambda runs away from the manager's own thread, so it captures just a
        // bool, by value.
        if (!root) return std::any(std::move(error));
        return std::any(reverse ? qor::ReverseSlotList(*root) : std::move(*root));
    });
    co_await wait_for(request);
    if (auto* root = request->digest<nlohmann::json>())
        out = std::move(*root);
    else if (auto* error = request->digest<std::string>())
        log_error("QOR ({}): bad slot list from {}: {}", label, url, *error);
    request->release();
}

Routine QOR_Manager::FetchBackscreenBanners(bool SkipInstalledCheck) {
    DebugLog(fmt::format("Fetching backscreen banners..{}", SkipInstalledCheck ? kRerunNote : ""));
    // The parsed document is kept, so later resets and the re-run skip the download. After a
    // failed one the member is still empty, and another fetch would ask again.
    if (!BackscreenRootNode) {
        co_await DownloadSlotList(QOR_AdURL_Backscreen, kBackscreen, false, BackscreenRootNode);
        if (!BackscreenRootNode) co_return;
    }
    std::string error;
    // Appends to the lists and does not clear them. On a re-run they still hold the first pass's
    // games, so the package check in CollectBackscreenSlots skips those and adds the installed
    // ones behind them.
    if (!qor::CollectBackscreenSlots(*BackscreenRootNode, SkipInstalledCheck, installed_apps_,
                                     QOR_AdURL_Backscreen, Backscreen_BannerURLs, Backscreen_BannerImageURLs,
                                     error)) {
        log_error("QOR (Backscreen): bad slot list: {}", error);
        co_return;
    }
    // A negative limit becomes 0 here; cast directly to std::size_t it would turn into a huge
    // number, and even a well-filled list would start the re-run.
    const auto limit = static_cast<std::size_t>(std::max(0, Backscreen_AdLimit));
    // The SkipInstalledCheck test ends the chain after one re-run. With a limit of 3 and 2 games
    // found, the re-run starts; if it also ends with 2, those 2 are used.
    if (!SkipInstalledCheck && Backscreen_BannerURLs.size() < limit) {
        DebugLog(fmt::format("Less than {} games in slot installed (Backscreen)", Backscreen_AdLimit));
        start_routine(FetchBackscreenBanners(true));
        co_return;
    }
    if (Backscreen_BannerURLs.empty()) {
        log_error("QOR (Backscreen): the slot list offers no game");
        co_return;
    }
    const std::size_t count = Backscreen_BannerURLs.size();
    // Fisher-Yates shuffle: place i takes a random entry from i to the end. Both lists are swapped
    // alike, as an address and its image share an index.
    for (std::size_t i = 0; i < count; ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, count - 1);
        const std::size_t j = pick(rng_);
        std::swap(Backscreen_BannerURLs[i], Backscreen_BannerURLs[j]);
        std::swap(Backscreen_BannerImageURLs[i], Backscreen_BannerImageURLs[j]);
    }
    // Fewer candidates than the limit even after the re-run: every one gets its image.
    const std::size_t with_images = std::min(limit, count);
    // Textures cover the first `limit` entries at most, while the address list keeps all
    // candidates. With 5 candidates and a limit of 3, banner 4 has an address but GetAdTexture
    // returns null for it.
    for (std::size_t i = 0; i < with_images; ++i) {
        TexturePtr image;
        co_await FetchBannerImage(Backscreen_BannerImageURLs[i], kBackscreen, image);
        Backscreen_BannerTextures.push_back(image);
        log_info("test>>>>>>{}", Backscreen_BannerTextures.size());
    }
    co_await end_of_frame();
    // Raised after the lists are complete, since a view that sees the flag reads them at once. The
    // stamp set next is what makes views that already show an older image load again.
    Backscreen_QORReady(true);
    BackscreenLastUpdated(static_cast<float>(engine().time().time()));
    DebugLog("Backscreen QOR marked as ready!");
    OnQORComplete();
}

Routine QOR_Manager::FetchMainBanners(std::vector<bool> SkipInstalledCheck) {
    DebugLog(fmt::format("Fetching main banners..{}", SkipInstalledCheck.empty() ? "" : kRerunNote));
    // Taken before the vector is filled below; afterwards it can be non-empty on a first pass too.
    const bool rerun = !SkipInstalledCheck.empty();
    if (!MainRootNode) {
        co_await DownloadSlotList(QOR_AdURL, kMain, true, MainRootNode);
        if (!MainRootNode) co_return;
    }
    const nlohmann::json& root = *MainRootNode;
    // Shared by grouping and selection, which must agree on the slots they count. The vector is
    // captured by reference: on a first pass it is empty during grouping and holds nothing but
    // false by the time selection runs, so the answers match. The game's own address is refused
    // even on a re-run.
    const auto eligible = [this, &SkipInstalledCheck](const qor::Slot& slot, int screen) {
        if (slot.adurl.find(BundleID) != std::string::npos) return false;
        const auto at = static_cast<std::size_t>(screen - 1);
        const bool skip = at < SkipInstalledCheck.size() && SkipInstalledCheck[at];
        return skip || !qor::IsInstalled(slot.adurl, installed_apps_);
    };
    std::vector<QOR_Grouping> groups;
    std::string error;
    if (!qor::GroupMainSlots(root, eligible, groups, error)) {
        log_error("QOR (Main): bad slot list: {}", error);
        co_return;
    }
    if (!rerun) {
        bool needed = false;
        for (const auto& g : groups) {
            const bool empty = g.SlotIDs().empty();
            SkipInstalledCheck.push_back(empty);
            if (empty) {
                log_info("All games in slot installed (Main) Screen ID: {}", g.ScreenID());
                needed = true;
            }
        }
        if (needed) {
            // One entry per screen goes along, so the re-run ignores the installed check just for
            // the screens left empty. If screen 2 of 3 is empty, the vector is {false, true,
            // false}.
            start_routine(FetchMainBanners(std::move(SkipInstalledCheck)));
            co_return;
        }
    }
    // Positions live in the preferences. A missing one reads as 0 and SelectMainSlots moves on
    // from there, so a screen with three eligible slots first shows the second.
    qor::RotationStore store{
        [this](int screen) { return engine().prefs().get_int(slot_key(screen), 0); },
        [this](int screen, int position) { engine().prefs().set_int(slot_key(screen), position); },
        [this](int screen) { return RotationFlag(screen); }};
    std::vector<qor::MainBanner> banners;
    if (!qor::SelectMainSlots(root, eligible, groups, store, banners, error)) {
        log_error("QOR (Main): bad slot list: {}", error);
        co_return;
    }
    for (std::size_t i = 0; i < banners.size(); ++i) {
        // Only this game's own slots on the screen: it keeps its place with nothing to show.
        if (!banners[i].found) log_warning("QOR (Main): no game to show on screen {}", groups[i].ScreenID());
        Main_BannerURLs.push_back(banners[i].adurl);
        Main_BannerImageURLs.push_back(banners[i].found ? qor::ResolveImageURL(QOR_AdURL, banners[i].imgurl)
                                                        : "");
    }
    for (std::size_t i = 0; i < Main_BannerURLs.size(); ++i) {
        // A blank texture holds the place first, so a skipped image does not shift later banners.
        // If includedScreenIDs names screen 2 alone, banners 1 and 3 stay blank and 2 still
        // matches its address.
        Main_BannerTextures.push_back(std::make_shared<Texture>());
        const int number = static_cast<int>(i) + 1;
        const bool included =
            includedScreenIDs.empty() ||
            std::find(includedScreenIDs.begin(), includedScreenIDs.end(), number) != includedScreenIDs.end();
        if (!included || Main_BannerImageURLs[i].empty()) continue;
        TexturePtr image;
        co_await FetchBannerImage(Main_BannerImageURLs[i], kMain, image);
        Main_BannerTextures[i] = image;
    }
    co_await end_of_frame();
    Main_QORReady(true);
    MainLastUpdated(static_cast<float>(engine().time().time()));
    DebugLog("Main QOR marked as ready!");
    OnQORComplete();
}

bool QOR_Manager::RotationFlag(int screen) const {
    switch (screen) {
        case 1:
            return isAd1;
        case 2:
            return isAd2;
        case 3:
            return isAd3;
        case 4:
            return isAd4;
        case 5:
            return isAd5;
        default:
            return false;
    }
}

void QOR_Manager::ResetMainBanners() {
    // A fetch under way has not raised the flag, so this return keeps a second one from filling
    // the same lists. The flag drops before the lists are cleared, and the rebuild works from the
    // document already held.
    if (!Main_QORReady()) return;
    DebugLog("Resetting main banners");
    Main_QORReady(false);
    Main_BannerURLs.clear();
    Main_BannerImageURLs.clear();
    Main_BannerTextures.clear();
    start_routine(FetchMainBanners());
}

void QOR_Manager::ResetBackscreenBanners() {
    if (!Backscreen_QORReady()) return;
    DebugLog("Resetting backscreen banners");
    Backscreen_QORReady(false);
    Backscreen_BannerURLs.clear();
    Backscreen_BannerImageURLs.clear();
    Backscreen_BannerTextures.clear();
    start_routine(FetchBackscreenBanners(false));
}

void QOR_Manager::OnQORComplete() {
    DebugLog("A set of QOR ads has completed loading!");
    // The cleanup waits for both sets because reading a stored image renews its file's time; run
    // earlier, it could remove files that are about to be used.
    if (Main_QORReady() && Backscreen_QORReady() && !CacheCleanedThisSession) CleanOldCacheData();
}

std::string QOR_Manager::GetAdURL(int bannerIndex, bool isBackscreen) {
    log_info("BannerIndex>>>>>>>>>>>{}", bannerIndex);
    DebugLog(fmt::format("GetAdURL requested! bannerIndex:{}, isBackscreen:{}", bannerIndex,
                         isBackscreen ? "True" : "False"));
    const auto& list = isBackscreen ? Backscreen_BannerURLs : Main_BannerURLs;
    // The lower bound needs its own test: banner 0 would pass the size test and then index one
    // before the start. With three entries, 1 to 3 are accepted.
    if (bannerIndex < 1 || static_cast<std::size_t>(bannerIndex) > list.size()) {
        log_warning("QOR: banner {} is outside the list of {}", bannerIndex, list.size());
        return {};
    }
    const std::string& url = list[static_cast<std::size_t>(bannerIndex) - 1];
    DebugLog("GetAdURL return URL: " + url);
    return url;
}

TexturePtr QOR_Manager::GetAdTexture(int bannerIndex, bool isBackscreen) {
    log_info("GetAdTexture requested! bannerIndex:{}, isBackscreen:{}", bannerIndex,
             isBackscreen ? "True" : "False");
    log_info("COUNT IS>>>>>>>>>>>>>>{}", Backscreen_BannerTextures.size());
    const auto& list = isBackscreen ? Backscreen_BannerTextures : Main_BannerTextures;
    if (bannerIndex < 1 || static_cast<std::size_t>(bannerIndex) > list.size()) {
        log_warning("QOR: banner {} is outside the list of {}", bannerIndex, list.size());
        return nullptr;
    }
    return list[static_cast<std::size_t>(bannerIndex) - 1];
}

void QOR_Manager::ProcessRequest(std::string URL) {
    Web* web = engine().service<Web>();
    if (!web) {
        log_error("QOR: no web service for {}", URL);
        return;
    }
    start_routine(AwaitAndRelease(web->get(std::move(URL))));
}

Routine QOR_Manager::AwaitAndRelease(WebRequestPtr request) {
    co_await wait_for(request);
    request->release();
}

bool QOR_Manager::NeedToDownload(const std::string& URL, int TimeStamp) {
    auto it = CachedURLs.find(URL);
    if (it == CachedURLs.end()) {
        DebugLog("We need to download " + URL + " because we haven't cached it yet!");
        return true;
    }
    // Any difference counts, not just a newer number: a cached stamp of 7 and a requested 5 lead
    // to a new download, so a list can go back to an earlier image.
    if (it->second == TimeStamp) {
        DebugLog("Don't need to re-download " + URL +
                 " because we have it stored in a list and the timestamp is up to date!");
        return false;
    }
    DebugLog("We need to re-download " + URL + " because it's out of date!");
    return true;
}

void QOR_Manager::SetCachedTexture(const std::string& URL, int TimeStamp, TexturePtr DLTexture) {
    CachedURLs[URL] = TimeStamp;
    CachedTextures[URL] = std::move(DLTexture);
}

// Tries memory, then the stored file, then the download. The loop runs at most twice: a file that
// fails to read sets local_failed, which keeps the second round away from the file. `result`
// refers to a variable in the awaiting routine's frame, which must live until this one returns.
Routine QOR_Manager::FetchBannerImage(std::string imageURL, std::string_view label, TexturePtr& result) {
    const bool main = label == kMain;
    Files* files = engine().service<Files>();
    Web* web = engine().service<Web>();
    bool local_failed = false;
    for (;;) {
        const qor::ImageName name = qor::DeriveImageName(imageURL);
        if (!NeedToDownload(name.key, name.stamp)) {
            result = CachedTextures[name.key];
            co_return;
        }
        DebugLog(fmt::format("Re-downloading ({}) {}", main ? "main" : "backscreen", name.key));
        if (name.renamed)
            log_warning("QOR Image ({}): the name in {} is not a safe file name; stored as {}", label,
                        name.key, name.FullFilename);
        const std::string folder = files ? files->persistent_data_path() : std::string();
        const std::string LocalName = folder + "/" + name.FullFilename;
        bool NeedToRewrite = false;
        // A true result implies that `files` is not null, which the calls to remove and
        // set_last_write_ticks below rely on.
        const bool FileExists = !folder.empty() && files->exists(LocalName);
        const std::string report[] = {"Filename: " + name.Filename, "Filetype: " + name.Filetype,
                                      "FullFilename: " + name.FullFilename, "LocalName: " + LocalName};
        for (const auto& line : report) {
            if (main)
                DebugLog(line);
            else
                log_info("{}", line);
        }
        if (!web) {
            log_error("QOR Image ({}): no web service for {}", label, imageURL);
            result = std::make_shared<Texture>();
            co_return;
        }
        WebRequestPtr request;
        if (FileExists && UseCaching && !local_failed) {
            DebugLog(main ? "A local file was found and caching is enabled! (Main)"
                          : "A local file was found and caching is enabled!");
            request = web->get("file:///" + LocalName, WebAnswerKind::Image);
        } else {
            const std::string& list_url = main ? QOR_AdURL : QOR_AdURL_Backscreen;
            // Applied to downloads alone; the stored-file branch builds its own file address,
            // which this rule would refuse for a list from a server.
            if (!qor::MayFetchImage(list_url, imageURL)) {
                log_error(
                    "QOR Image ({}): refused {}: a slot list from a server names images on servers only",
                    label, imageURL);
                result = std::make_shared<Texture>();
                co_return;
            }
            DebugLog((main ? "Re-downloading (main) banner from URL: " : "Re-downloading banner from URL: ") +
                     imageURL);
            request = web->get(imageURL, WebAnswerKind::Image);
            NeedToRewrite = true;
        }
        co_await wait_for(request);
        if (request->has_error()) DebugLog(fmt::format("QOR Image ({}) Error: {}", label, request->error()));
        if (request->has_error() && !NeedToRewrite) {
            DebugLog(fmt::format("QOR Image ({}) is corrupt and will be deleted!", label));
            // The other fetch may have stored a good copy while this read was under way; the
            // cache entry is set in the same step as that write, so it tells.
            auto cached = CachedURLs.find(name.key);
            if (cached == CachedURLs.end() || cached->second != name.stamp) files->remove(LocalName);
            // Whether or not the file went, the next attempt downloads.
            local_failed = true;
            continue;
        }
        if (NeedToRewrite && !IsGoodImage(*request)) {
            // Not kept, neither as a file nor in memory: the next rebuild asks again.
            log_warning("QOR Image ({}): {} gave no image (status {}, {} bytes{}{}); nothing is cached",
                        label, imageURL, request->status(), request->bytes().size(),
                        request->has_error() ? ": " : "", request->error());
            request->release();
            result = std::make_shared<Texture>();
            co_return;
        }
        if (NeedToRewrite) {
            DebugLog(fmt::format("QOR Image ({}) WritingAllBytes!", label));
            std::string error;
            if (!folder.empty() && !files->write_all_bytes(LocalName, request->bytes(), &error))
                log_error("QOR Image ({}): cannot store {}: {}", label, LocalName, error);
        } else {
            DebugLog(fmt::format("QOR Image ({}) SettingLastWriteTime!", label));
            std::string error;
            // Renews the file's age, which CleanOldCacheData measures, so an image still in use
            // does not expire 30 days after its download.
            if (!files->set_last_write_ticks(LocalName, NowTicks(), &error))
                DebugLog(fmt::format("QOR Image ({}) File IO Exception with set last write time: {}", label,
                                     error));
        }
        TexturePtr image = request->texture();
        SetCachedTexture(name.key, name.stamp, image);
        request->release();
        result = image;
        co_return;
    }
}

bool QOR_Manager::IsGoodImage(const WebRequest& request) {
    // Files answer without a status.
    const bool success = request.status() == 0 || (request.status() >= 200 && request.status() < 300);
    return !request.has_error() && success && !request.bytes().empty() && request.texture()->valid();
}

void QOR_Manager::CleanOldCacheData() {
    // Set before the early returns, so a missing folder also counts as this session's attempt and
    // is not tried again after each rebuild.
    CacheCleanedThisSession = true;
    DebugLog("Cleaning old cache data!");
    Files* files = engine().service<Files>();
    const std::string folder = files ? files->persistent_data_path() : std::string();
    if (folder.empty()) {
        DebugLog("Application data path was null or empty!");
        return;
    }
    const auto entries = files->list_files(folder + "/");
    const std::int64_t now = NowTicks();
    if (entries.empty()) {
        DebugLog("No files found in data directory! (Probably a clean install)");
        return;
    }
    // The limit is 30 days x 86,400 seconds x 10,000,000 ticks = 25,920,000,000,000, and a file
    // exactly that old is removed.
    for (const auto& f : entries)
        if (now >= f.last_write_ticks + kCacheMaxAgeTicks) files->remove(f.path);
}

std::int64_t QOR_Manager::NowTicks() const {
    if (const WallClock* clock = engine().service<WallClock>()) return clock->now_utc_ticks();
    return SystemWallClock().now_utc_ticks();
}

void QOR_Manager::DebugLog(std::string_view Message) { log_trace("{}", Message); }

}  // namespace pc
