/*
 * Serves canned answers over real loopback sockets. One thread accepts connections and gives each
 * its own worker, which reads a request up to the blank line, looks up the route, answers and
 * closes. The routes and hit counts are shared with the test's thread under one mutex. Waits are
 * cut into short slices that check `stopping_`, so the destructor can join the threads soon after
 * setting it.
 */
#include "support/http_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace pc::test {

HttpTestServer::HttpTestServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() reads back below.
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 16) != 0)
        throw std::runtime_error("test server: cannot listen on loopback");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, when the socket listens and all members are constructed.
    acceptor_ = std::thread([this] { accept_loop(); });
}

HttpTestServer::~HttpTestServer() {
    stopping_ = true;
    // The acceptor must end first: after that no worker can be added, so the list can be walked
    // without the lock.
    acceptor_.join();
    for (auto& w : workers_) w.join();
    ::close(listen_fd_);
}

void HttpTestServer::set(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int HttpTestServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

void HttpTestServer::accept_loop() {
    while (!stopping_) {
        pollfd p{listen_fd_, POLLIN, 0};
        // The 50 ms limit brings the loop back to check `stopping_` even when nobody connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void HttpTestServer::serve(int fd) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (stopping_ || ::poll(&p, 1, 50) < 0) break;
        // A timed-out poll leaves `revents` at 0 and goes round again.
        if (!(p.revents & POLLIN)) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
    }
    auto sp1 = request.find(' ');
    auto sp2 = request.find(' ', sp1 + 1);
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, giving "/a?x=1" here and "/a" below.
    std::string target = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string path = target.substr(0, target.find('?'));
    Route route{404, "not found", "text/plain"};
    {
        std::lock_guard lock(mutex_);
        // Counted before the delay and the answer, and for unknown paths too.
        ++hits_[path];
        // Copies the route, so the lock is not held while sleeping or sending.
        if (auto it = routes_.find(path); it != routes_.end()) route = it->second;
    }
    // Sleep in slices so that a stopping server does not wait out a slow route.
    for (int waited = 0; waited < route.delay_ms && !stopping_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A truncated body of 10 bytes sends 5, while Content-Length still says 10.
    std::string body = route.truncate ? route.body.substr(0, route.body.size() / 2) : route.body;
    std::string head =
        "HTTP/1.1 " + std::to_string(route.status) + " X\r\nContent-Type: " + route.content_type +
        "\r\nContent-Length: " + std::to_string(route.body.size()) +
        (route.location.empty() ? "" : "\r\nLocation: " + route.location) + "\r\nConnection: close\r\n\r\n";
    std::string out = head + body;
    std::size_t sent = 0;
    while (sent < out.size() && !stopping_) {
        // May send just a part, hence the loop; MSG_NOSIGNAL turns a closed peer into an error
        // instead of SIGPIPE.
        ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace pc::test
