/*
 * Turns the ad SDKs' error details and enum values into text. The two structs are formatted into
 * new strings, while the enum functions return views of string literals, which stay valid for the
 * whole run and need no copying. A value outside the listed cases yields "UNKNOWN" instead of
 * failing.
 */
#include "platform/display_ads_sdk.hpp"
#include "platform/video_ads_sdk.hpp"

#include <fmt/format.h>

namespace pc {

std::string AdLoadError::to_string() const {
    // Code 3, domain "ads" and message "empty" give "Code: 3, Domain: ads, Message: empty".
    return fmt::format("Code: {}, Domain: {}, Message: {}", code, domain, message);
}

// Doubled braces are the fmt escape for literal ones, so the result is itself wrapped in a single
// pair.
std::string AdResponseInfo::to_string() const {
    return fmt::format("{{ ResponseId: {}, Adapter: {} }}", response_id, adapter);
}

std::string_view error_name(VideoAdsInitializationError e) {
    // With no default case, compilers can warn when a new enumerator is left out; the return after
    // the switch catches values cast from other integers.
    switch (e) {
        case VideoAdsInitializationError::Internal:
            return "INTERNAL_ERROR";
        case VideoAdsInitializationError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case VideoAdsInitializationError::AdBlockerDetected:
            return "AD_BLOCKER_DETECTED";
    }
    return "UNKNOWN";
}

std::string_view error_name(VideoAdsLoadError e) {
    switch (e) {
        case VideoAdsLoadError::Initialize:
            return "INITIALIZE_FAILED";
        case VideoAdsLoadError::Internal:
            return "INTERNAL_ERROR";
        case VideoAdsLoadError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case VideoAdsLoadError::NoFill:
            return "NO_FILL";
        case VideoAdsLoadError::Timeout:
            return "TIMEOUT";
    }
    return "UNKNOWN";
}

std::string_view error_name(VideoAdsShowError e) {
    switch (e) {
        case VideoAdsShowError::NotInitialized:
            return "NOT_INITIALIZED";
        case VideoAdsShowError::NotReady:
            return "NOT_READY";
        case VideoAdsShowError::VideoPlayerError:
            return "VIDEO_PLAYER_ERROR";
        case VideoAdsShowError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case VideoAdsShowError::NoConnection:
            return "NO_CONNECTION";
        case VideoAdsShowError::AlreadyShowing:
            return "ALREADY_SHOWING";
        case VideoAdsShowError::Internal:
            return "INTERNAL_ERROR";
        case VideoAdsShowError::Timeout:
            return "TIMEOUT";
    }
    return "UNKNOWN";
}

std::string_view state_name(VideoAdsShowCompletionState s) {
    switch (s) {
        case VideoAdsShowCompletionState::Skipped:
            return "SKIPPED";
        case VideoAdsShowCompletionState::Completed:
            return "COMPLETED";
        // This state shares its text with the fallback below, so the two cannot be told apart from
        // the result.
        case VideoAdsShowCompletionState::Unknown:
            return "UNKNOWN";
    }
    return "UNKNOWN";
}

}  // namespace pc
