#pragma once

#include "platform/routine.hpp"
#include "platform/texture.hpp"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc {

// What a finished request carries. An empty `error` means success.
struct WebAnswer {
    std::string error;
    long status = 0;  // HTTP status; 0 for files and failed connections
    std::vector<std::uint8_t> bytes;
    TexturePtr texture;  // only when an image was asked for
    std::any digest;     // only when a digest was asked for
};

// Turns a body into what the caller wants from it, on the web worker so that a large answer
// costs the game's frames nothing. It may take the bytes; a non-empty `error` fails the
// request.
using WebDigest = std::function<std::any(std::vector<std::uint8_t>& bytes, std::string& error)>;

enum class WebAnswerKind { Bytes, Image };

// One request for an http, https or file:/// address. It is read on the main thread, where
// the back-end hands over the answer; before that, done() is false and the answer empty.
class WebRequest {
public:
    WebRequest(std::string url, WebAnswerKind kind) : url_(std::move(url)), kind_(kind) {}
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest() { release(); }

    [[nodiscard]] const std::string& url() const { return url_; }
    [[nodiscard]] WebAnswerKind kind() const { return kind_; }
    [[nodiscard]] bool done() const { return done_; }
    [[nodiscard]] bool has_error() const { return !answer_.error.empty(); }
    [[nodiscard]] const std::string& error() const { return answer_.error; }
    [[nodiscard]] long status() const { return answer_.status; }
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return answer_.bytes; }
    [[nodiscard]] std::string text() const { return {answer_.bytes.begin(), answer_.bytes.end()}; }
    // The decoded image; an empty 0 x 0 image when none could be decoded. Never null.
    [[nodiscard]] TexturePtr texture() const {
        return answer_.texture ? answer_.texture : std::make_shared<Texture>();
    }
    // The digest's result; null without one or when it is of another type.
    template <class T>
    [[nodiscard]] T* digest() {
        return std::any_cast<T>(&answer_.digest);
    }

    // Gives up a pending transfer and frees the answer. Safe to call more than once.
    void release() {
        cancelled_->store(true);
        answer_ = WebAnswer{};
    }
    [[nodiscard]] bool released() const { return cancelled_->load(); }

    // Back-end side: the flag a worker polls, and the hand-over on the main thread.
    [[nodiscard]] std::shared_ptr<std::atomic<bool>> cancel_flag() const { return cancelled_; }
    void complete(WebAnswer answer) {
        if (released()) return;
        answer_ = std::move(answer);
        done_ = true;
    }

private:
    std::string url_;
    WebAnswerKind kind_;
    WebAnswer answer_;
    bool done_ = false;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

using WebRequestPtr = std::shared_ptr<WebRequest>;

// The engine's web service.
class Web {
public:
    virtual ~Web() = default;
    // Starts a request; the answer arrives through the main-thread queue.
    [[nodiscard]] virtual WebRequestPtr get(std::string url, WebAnswerKind kind = WebAnswerKind::Bytes) = 0;
    // A request whose body goes through `digest` on the worker before it is handed over.
    [[nodiscard]] virtual WebRequestPtr get(std::string url, WebDigest digest) = 0;
};

// `co_await wait_for(request)`: resumes on the first frame after the answer arrived.
[[nodiscard]] inline WaitAwaiter wait_for(WebRequestPtr request) {
    return wait_until([r = std::move(request)] { return r->done(); });
}

}  // namespace pc
