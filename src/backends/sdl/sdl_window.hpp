#pragma once

#include "platform/app_events.hpp"
#include "platform/screen.hpp"
#include "platform/window_settings.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace pc {

struct WindowOptions {
    std::string title = "Pellacourt " PELLACOURT_VERSION;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // SDL's offscreen video driver: a real GL context and no display.
    bool offscreen = false;
    bool vsync = true;
    // Frames per second at most (0: no cap beyond vsync).
    int max_fps = 0;
};

// The game's window with its OpenGL 3.3 core context, made current on the calling thread.
// It keeps the Screen (drawable pixels) and the AppEvents (focus, minimised) current as the
// SDL input back-end hands it window events.
class SdlWindow final : public WindowControl {
public:
    // Null and `error` filled when SDL, the window or the context cannot be made.
    [[nodiscard]] static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string& error);
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow();

    // Presents the frame, then waits out the rest of the frame when a cap is set.
    void swap();
    void set_max_fps(int fps) { max_fps_ = fps; }
    [[nodiscard]] Screen& screen() { return screen_; }
    [[nodiscard]] AppEvents& events() { return events_; }
    [[nodiscard]] bool offscreen() const { return offscreen_; }
    [[nodiscard]] SDL_Window* native() const { return window_; }
    // Window points to drawable pixels, y up from the bottom left.
    [[nodiscard]] float to_pixels_x(float x) const;
    [[nodiscard]] float to_pixels_y(float y) const;
    [[nodiscard]] float pixels_per_point_x() const;
    [[nodiscard]] float pixels_per_point_y() const;

    void handle_event(const SDL_Event& event);

    bool apply(const WindowSettings& settings) override;
    [[nodiscard]] std::vector<WindowSize> display_sizes() const override;

private:
    SdlWindow() = default;
    void refresh_size();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    int max_fps_ = 0;
    int window_w_ = 1, window_h_ = 1;
    std::chrono::steady_clock::time_point next_frame_{};
    Screen screen_;
    AppEvents events_;
};

}  // namespace pc
