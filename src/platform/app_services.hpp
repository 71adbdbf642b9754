#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// What the application offers beyond the scene: opening addresses and quitting. A quit is a
// request the application's loop honours at the end of the frame.
class AppServices {
public:
    virtual ~AppServices() = default;
    virtual void open_url(std::string_view url) = 0;
    void quit() { quit_ = true; }
    [[nodiscard]] bool quit_requested() const { return quit_; }

private:
    bool quit_ = false;
};

// Records the addresses asked for: tests use it.
class RecordingAppServices final : public AppServices {
public:
    void open_url(std::string_view url) override { opened.emplace_back(url); }

    std::vector<std::string> opened;
};

}  // namespace pc
