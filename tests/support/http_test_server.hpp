#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pc::test {

// A small HTTP/1.1 server on 127.0.0.1 and a free port, for integration tests. Each route
// answers with a fixed status and body, optionally late or cut short.
class HttpTestServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        std::string content_type = "application/octet-stream";
        int delay_ms = 0;       // wait before answering
        bool truncate = false;  // promise the whole body, send half, close
        std::string location;   // sent as a Location header
    };

    HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;
    ~HttpTestServer();

    // Routes match the request path without its query.
    void set(const std::string& path, Route route);
    [[nodiscard]] std::string url(const std::string& path) const;
    // Requests seen for a path (query ignored).
    [[nodiscard]] int hits(const std::string& path) const;
    [[nodiscard]] int port() const { return port_; }

private:
    void accept_loop();
    void serve(int fd);

    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
    std::vector<std::thread> workers_;
};

}  // namespace pc::test
