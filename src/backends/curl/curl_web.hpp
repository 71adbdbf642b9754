#pragma once

#include "platform/main_thread_queue.hpp"
#include "platform/web.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pc {

// The library the web back-end opens; by its run-time name, as the build's link would.
inline constexpr const char* kCurlLibraryFile = "libcurl.so.4";

struct WebLimits {
    long timeout_ms = 30'000;  // whole request
    long connect_timeout_ms = 10'000;
    std::size_t max_bytes = 16u << 20;  // an answer beyond this fails
};

// Web requests on libcurl, run on one worker thread; file:/// addresses are read there too.
// Answers are handed to the main thread through its queue. The worker opens `library` when the
// first web address comes; without it every web request fails as an offline one does.
class CurlWeb final : public Web {
public:
    explicit CurlWeb(MainThreadQueue& main_thread, WebLimits limits = {},
                     std::string library = kCurlLibraryFile);
    CurlWeb(const CurlWeb&) = delete;
    CurlWeb& operator=(const CurlWeb&) = delete;
    // Abandons what is still running and joins the worker.
    ~CurlWeb() override;

    [[nodiscard]] WebRequestPtr get(std::string url, WebAnswerKind kind = WebAnswerKind::Bytes) override;
    [[nodiscard]] WebRequestPtr get(std::string url, WebDigest digest) override;

    struct Job {
        std::weak_ptr<WebRequest> request;
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::string url;
        WebAnswerKind kind = WebAnswerKind::Bytes;
        WebDigest digest;
    };
    struct Worker;

private:
    void deliver(const Job& job, WebAnswer answer);

    MainThreadQueue& main_thread_;
    WebLimits limits_;
    std::string library_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace pc
