#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pc {

// The second ad network as the game sees it: rewarded videos by placement id, reported to
// listeners. Reached as engine.service<VideoAdsSdk>(); absent when ads are switched off.
//
// Threads: operations are called on the game thread; listener reports may arrive on any
// thread and must be handed to engine.main_thread() before they touch the scene. The SDK
// keeps a listener alive until its last report has been delivered.

enum class VideoAdsInitializationError { Internal, InvalidArgument, AdBlockerDetected };
enum class VideoAdsLoadError { Initialize, Internal, InvalidArgument, NoFill, Timeout };
enum class VideoAdsShowError {
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    Internal,
    Timeout
};
enum class VideoAdsShowCompletionState { Skipped, Completed, Unknown };

// The name of an error value as text ("NO_FILL", "NOT_READY", ...).
[[nodiscard]] std::string_view error_name(VideoAdsInitializationError e);
[[nodiscard]] std::string_view error_name(VideoAdsLoadError e);
[[nodiscard]] std::string_view error_name(VideoAdsShowError e);
[[nodiscard]] std::string_view state_name(VideoAdsShowCompletionState s);

class VideoAdsInitializationListener {
public:
    virtual ~VideoAdsInitializationListener() = default;
    virtual void on_initialization_complete() = 0;
    virtual void on_initialization_failed(VideoAdsInitializationError error, std::string message) = 0;
};

class VideoAdsLoadListener {
public:
    virtual ~VideoAdsLoadListener() = default;
    virtual void on_ad_loaded(std::string placement_id) = 0;
    virtual void on_ad_failed_to_load(std::string placement_id, VideoAdsLoadError error,
                                      std::string message) = 0;
};

class VideoAdsShowListener {
public:
    virtual ~VideoAdsShowListener() = default;
    virtual void on_show_failure(std::string placement_id, VideoAdsShowError error, std::string message) = 0;
    virtual void on_show_start(std::string placement_id) = 0;
    virtual void on_show_click(std::string placement_id) = 0;
    virtual void on_show_complete(std::string placement_id, VideoAdsShowCompletionState state) = 0;
};

class VideoAdsSdk {
public:
    virtual ~VideoAdsSdk() = default;
    virtual void initialize(std::string_view game_id, bool test_mode,
                            std::shared_ptr<VideoAdsInitializationListener> listener) = 0;
    virtual void load(std::string_view placement_id, std::shared_ptr<VideoAdsLoadListener> listener) = 0;
    virtual void show(std::string_view placement_id, std::shared_ptr<VideoAdsShowListener> listener) = 0;
};

}  // namespace pc
