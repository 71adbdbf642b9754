#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// What the application offers beyond the scene: opening addresses and quitting.
class AppServices {
public:
    virtual ~AppServices() = default;
    virtual void open_url(std::string_view url) = 0;
    virtual void quit() = 0;
    [[nodiscard]] virtual bool quit_requested() const = 0;
};

// Records what was asked: the headless application and tests use it.
class RecordingAppServices final : public AppServices {
public:
    void open_url(std::string_view url) override { opened.emplace_back(url); }
    void quit() override { quit_ = true; }
    [[nodiscard]] bool quit_requested() const override { return quit_; }

    std::vector<std::string> opened;

private:
    bool quit_ = false;
};

} // namespace pc
