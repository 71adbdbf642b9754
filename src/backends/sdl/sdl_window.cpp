#include "backends/sdl/sdl_window.hpp"

#include "platform/log.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include <sched.h>

namespace pc {
namespace {

// Mesa's software rasteriser hands a frame's tiles to one thread per core. Woken together, two
// of them often land on the same core, and the frame then takes as long as on one core (one
// frame in ten or twenty on two cores). With twice as many threads, the others take over the
// tiles of one that waits. Read when the driver starts; a value set by the user wins, and
// other drivers ignore it.
void spread_software_rasteriser() {
    cpu_set_t cpus;
    if (std::getenv("LP_NUM_THREADS") || sched_getaffinity(0, sizeof cpus, &cpus) != 0) return;
    int cores = CPU_COUNT(&cpus);
    if (cores < 2) return;  // one core rasterises on the calling thread
    setenv("LP_NUM_THREADS", std::to_string(std::min(2 * cores, 16)).c_str(), 0);
}

// SDL opens an X input method for text entry, and libX11 then reads the locale's compose
// table a character at a time: 15-25 ms of start-up on a weak machine. The game takes no
// typed text (its keys are read as keys), so the table goes unused; an empty one stands in.
// A table the user names wins. A text field would have to take this out.
void skip_compose_table() { setenv("XCOMPOSEFILE", "/dev/null", 0); }

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& o, std::string& error) {
    spread_software_rasteriser();
    skip_compose_table();
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Touches and mouse clicks arrive as what they are; none is copied into the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen && !o.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int w = std::max(o.width, 1), h = std::max(o.height, 1);
    std::unique_ptr<SdlWindow> win(new SdlWindow());
    win->window_ =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win->window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    win->context_ = SDL_GL_CreateContext(win->window_);
    if (!win->context_) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(win->window_, win->context_);
    // Adaptive vsync where the driver has it, plain vsync otherwise.
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    win->offscreen_ = o.offscreen;
    win->max_fps_ = o.max_fps;
    win->refresh_size();
    log_info("window: {}x{} pixels on the {} video driver", win->screen_.width, win->screen_.height,
             SDL_GetCurrentVideoDriver());
    return win;
}

SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::swap() {
    SDL_GL_SwapWindow(window_);
    if (max_fps_ <= 0) return;
    using clock = std::chrono::steady_clock;
    auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / max_fps_));
    auto now = clock::now();
    next_frame_ = std::max(next_frame_ + step, now);
    if (next_frame_ > now) std::this_thread::sleep_until(next_frame_);
}

void SdlWindow::refresh_size() {
    SDL_GetWindowSize(window_, &window_w_, &window_h_);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    window_w_ = std::max(window_w_, 1);
    window_h_ = std::max(window_h_, 1);
    screen_.width = std::max(dw, 1);
    screen_.height = std::max(dh, 1);
    screen_.pixel_ratio = static_cast<float>(screen_.width) / static_cast<float>(window_w_);
    // The off-screen driver and many virtual displays report nothing, or nonsense, for DPI.
    float ddpi = 0;
    const bool known = SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0;
    screen_.dpi = known && ddpi >= 50 && ddpi <= 1000 ? ddpi : 0;
}

float SdlWindow::pixels_per_point_x() const {
    return static_cast<float>(screen_.width) / static_cast<float>(window_w_);
}
float SdlWindow::pixels_per_point_y() const {
    return static_cast<float>(screen_.height) / static_cast<float>(window_h_);
}
float SdlWindow::to_pixels_x(float x) const { return x * pixels_per_point_x(); }
float SdlWindow::to_pixels_y(float y) const {
    return static_cast<float>(screen_.height) - y * pixels_per_point_y();
}

bool SdlWindow::apply(const WindowSettings& s) {
    bool ok = true;
    auto failed = [&](const char* what) {
        log_error("window: cannot {}: {}", what, SDL_GetError());
        ok = false;
    };
    // An off-screen context has no display to fill; its size still follows the setting.
    const Uint32 mode = offscreen_ || s.mode == WindowMode::Windowed ? 0
                        : s.mode == WindowMode::Borderless           ? SDL_WINDOW_FULLSCREEN_DESKTOP
                                                                     : SDL_WINDOW_FULLSCREEN;
    if (mode == SDL_WINDOW_FULLSCREEN) {
        SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, s.size.width, s.size.height, 0, nullptr}, got{};
        if (!SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(window_), &want, &got) ||
            SDL_SetWindowDisplayMode(window_, &got) != 0)
            failed("pick the full-screen mode");
    }
    if (SDL_SetWindowFullscreen(window_, mode) != 0) failed("change the window mode");
    if (mode == 0) SDL_SetWindowSize(window_, std::max(s.size.width, 1), std::max(s.size.height, 1));
    if (s.vsync ? SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0
                : SDL_GL_SetSwapInterval(0) != 0)
        failed("change vsync");
    max_fps_ = s.max_fps;
    refresh_size();
    return ok;
}

std::vector<WindowSize> SdlWindow::display_sizes() const {
    std::vector<WindowSize> sizes;
    int display = SDL_GetWindowDisplayIndex(window_);
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        WindowSize size{m.w, m.h};
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    }
    return sizes;  // SDL lists the modes largest first
}

void SdlWindow::handle_event(const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT || e.window.windowID != SDL_GetWindowID(window_)) return;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            refresh_size();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            events_.set_focus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            events_.set_focus(false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            events_.set_paused(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            events_.set_paused(false);
            break;
        default:
            break;
    }
}

}  // namespace pc
