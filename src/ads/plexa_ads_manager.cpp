/*
 * Runs rewarded video ads, from initialising the network to paying the reward. Initialisation
 * leads to a load, a load report sets _loaded, and ShowRewardedVideo2 spends that flag on one
 * show. SDK reports enter through Listener, which queues them for the matching On... handler on
 * the game thread. showing_ holds the placement under way from the show request until EndShow,
 * which ties the audio pause and the reward to that one show.
 */
#include "ads/plexa_ads_manager.hpp"

#include "ads/reward_dispatch.hpp"
#include "platform/audio_pause.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/main_thread_queue.hpp"
#include "platform/ui/focus_scope.hpp"
#include "platform/ui/text.hpp"

#include <utility>

namespace pc {

// The SDK may report on its own threads: every report is posted to the game thread and
// dropped there if the manager is gone.
class PlexaAdsManager::Listener final : public VideoAdsInitializationListener,
                                        public VideoAdsLoadListener,
                                        public VideoAdsShowListener {
public:
    Listener(MainThreadQueue& queue, Ref<PlexaAdsManager> target)
        : queue_(queue), target_(std::move(target)) {}

    void on_initialization_complete() override {
        post([](PlexaAdsManager& m) { m.OnInitializationComplete(); });
    }
    // The strings are moved into the queued task because it runs after this callback has returned.
    void on_initialization_failed(VideoAdsInitializationError error, std::string message) override {
        post([error, message = std::move(message)](PlexaAdsManager& m) {
            m.OnInitializationFailed(error, message);
        });
    }
    void on_ad_loaded(std::string placement) override {
        post([placement = std::move(placement)](PlexaAdsManager& m) { m.OnAdsAdLoaded(placement); });
    }
    void on_ad_failed_to_load(std::string placement, VideoAdsLoadError error, std::string message) override {
        post([placement = std::move(placement), error, message = std::move(message)](PlexaAdsManager& m) {
            m.OnAdsFailedToLoad(placement, error, message);
        });
    }
    void on_show_failure(std::string placement, VideoAdsShowError error, std::string message) override {
        post([placement = std::move(placement), error, message = std::move(message)](PlexaAdsManager& m) {
            m.OnAdsShowFailure(placement, error, message);
        });
    }
    void on_show_start(std::string placement) override {
        post([placement = std::move(placement)](PlexaAdsManager& m) { m.OnAdsShowStart(placement); });
    }
    void on_show_click(std::string placement) override {
        post([placement = std::move(placement)](PlexaAdsManager& m) { m.OnAdsShowClick(placement); });
    }
    void on_show_complete(std::string placement, VideoAdsShowCompletionState state) override {
        post([placement = std::move(placement), state](PlexaAdsManager& m) {
            m.OnAdsShowComplete(placement, state);
        });
    }

private:
    // The task captures a copy of target_ rather than this, so a queued report does not depend on
    // the listener still existing when it runs.
    template <class F>
    void post(F f) {
        queue_.post([target = target_, f = std::move(f)] {
            if (PlexaAdsManager* m = target.get()) f(*m);
        });
    }

    // Borrowed, not owned: the queue must outlive this listener.
    MainThreadQueue& queue_;
    const Ref<PlexaAdsManager> target_;
};

// The bound names are plain strings, so renaming a method does not rename its binding.
PlexaAdsManager::PlexaAdsManager() {
    bind_method("ShowRewardedVideo2", [this] { ShowRewardedVideo2(); });
    bind_routine("NotReady", [this] { return NotReady(); });
}

void PlexaAdsManager::awake() {
    // Must come before InitializeAds, which hands listener_ to the SDK.
    listener_ = std::make_shared<Listener>(engine().main_thread(), Ref<PlexaAdsManager>(this));
    if (!Instance) {
        Instance = this;
        engine().keep_alive(game_object());
    } else {
        engine().destroy(game_object());
    }
    // A later copy, too, asks the network to initialise once more before it goes.
    InitializeAds();
}

void PlexaAdsManager::on_destroy() {
    // A later copy being destroyed must not clear the Instance that the first one holds.
    if (Instance.get() == this) Instance.reset();
}

void PlexaAdsManager::InitializeAds() {
    if (VideoAdsSdk* sdk = Sdk()) sdk->initialize(GameID, TestMode, listener_);
}

void PlexaAdsManager::LoadAd() {
    if (VideoAdsSdk* sdk = Sdk()) sdk->load(mySurfacingID, listener_);
}

// Needs a load report since the last show; without one the player gets the notice and audio stays
// untouched.
void PlexaAdsManager::ShowRewardedVideo2() {
    if (!_loaded) {
        start_routine(NotReady());
        return;
    }
    SetAudioPause(true);
    // Set before the SDK is called, since EndShow ignores a report whose placement does not match
    // showing_.
    showing_ = mySurfacingID;
    if (VideoAdsSdk* sdk = Sdk()) sdk->show(mySurfacingID, listener_);
    _loaded = false;
}

// The routine suspends between showing and hiding, so frames go on during the two seconds.
Routine PlexaAdsManager::NotReady() {
    show_not_ready(true);
    co_await wait_seconds(2);
    show_not_ready(false);
}

// While the notice shows, a focus scope on it (if the scene gave it one) lets Escape close it
// before the panel behind sees the key.
void PlexaAdsManager::show_not_ready(bool on) {
    Text* t = notReadyText.get();
    if (!t) return;
    t->text = on ? std::string(kNotReadyText) : std::string();
    if (auto* scope = t->get_component<FocusScope>()) scope->set_enabled(on);
    // The notice may sit on a face of its own, which shows only with the text.
    t->game_object().set_active(on);
}

// rewardIndex is read when the ad completes, not when it starts, so changing it during a show
// changes what is paid.
void PlexaAdsManager::GiveReward() { RewardDispatch::give(rewardIndex); }

void PlexaAdsManager::OnInitializationComplete() {
    log_info("Plexa Ads Initialization Complete.");
    LoadAd();
}

void PlexaAdsManager::OnInitializationFailed(VideoAdsInitializationError error, const std::string& message) {
    log_info("Plexa Ads Initialization Failed: {}-{}", error_name(error), message);
}

// The placement goes unchecked: LoadAd requests mySurfacingID alone.
void PlexaAdsManager::OnAdsAdLoaded(const std::string&) { _loaded = true; }

void PlexaAdsManager::OnAdsFailedToLoad(const std::string& placementId, VideoAdsLoadError error,
                                        const std::string& message) {
    log_info("Error loading Ad Unit {}: {} - {}", placementId, error_name(error), message);
}

void PlexaAdsManager::OnAdsShowFailure(const std::string& placementId, VideoAdsShowError error,
                                       const std::string& message) {
    log_info("Error showing Ad Unit {}: {} - {}", placementId, error_name(error), message);
    EndShow(placementId);
}

// Starts fetching the next ad while this one plays, so _loaded can be true again by the time it
// ends.
void PlexaAdsManager::OnAdsShowStart(const std::string&) { LoadAd(); }

void PlexaAdsManager::OnAdsShowClick(const std::string&) {}

void PlexaAdsManager::OnAdsShowComplete(const std::string& placementId, VideoAdsShowCompletionState state) {
    // Ending the show first resumes audio for skipped ads too. If Completed arrives twice for one
    // show, the first clears showing_ and pays, and the second stops here.
    if (!EndShow(placementId)) return;
    if (placementId == mySurfacingID && state == VideoAdsShowCompletionState::Completed) {
        log_info("Plexa Ads Rewarded Ad Completed");
        GiveReward();
        LoadAd();
    }
}

// Returns true once per show, for the first report that matches; a stale or repeated one leaves
// the audio pause alone.
bool PlexaAdsManager::EndShow(const std::string& placementId) {
    if (!showing_ || *showing_ != placementId) {
        log_trace("Show report for '{}' matches no show under way; ignored", placementId);
        return false;
    }
    showing_.reset();
    // The pause asked for before the show ends with it: completed, skipped or failed.
    SetAudioPause(false);
    return true;
}

void PlexaAdsManager::SetAudioPause(bool on) {
    if (auto* audio = engine().service<AudioPause>()) audio->set_paused(on);
}

// May return null, so callers test it. With no network nothing loads, _loaded stays false and a
// show request ends in the notice.
VideoAdsSdk* PlexaAdsManager::Sdk() const {
    VideoAdsSdk* sdk = engine().service<VideoAdsSdk>();
    if (!sdk) log_trace("No video ad network; ad call skipped");
    return sdk;
}

}  // namespace pc
