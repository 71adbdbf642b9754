#pragma once

#include <atomic>

namespace pc {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// Whether the device can reach the internet. Reached as engine.service<Reachability>().
class Reachability {
public:
    virtual ~Reachability() = default;
    [[nodiscard]] virtual NetworkReachability internet_reachability() const = 0;
};

// A reachability that is whatever it was last set to (desktop builds, tests, offline switch).
class FixedReachability final : public Reachability {
public:
    explicit FixedReachability(NetworkReachability r = NetworkReachability::ViaLocalAreaNetwork)
        : value_(r) {}
    [[nodiscard]] NetworkReachability internet_reachability() const override { return value_.load(); }
    void set(NetworkReachability r) { value_.store(r); }

private:
    std::atomic<NetworkReachability> value_;
};

}  // namespace pc
