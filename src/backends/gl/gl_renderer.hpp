#pragma once

#include "platform/screenshot.hpp"
#include "platform/system.hpp"

#include <functional>
#include <memory>
#include <string>

namespace pc {

class Engine;
class UiEventSystem;

struct RendererOptions {
    // Each empty: the file copied beside the executable at build time (assets/fonts/DejaVuSans.ttf,
    // assets/fonts/display.otf, the PNGs of assets/icons/).
    std::string font_path;
    std::string display_font_path;
    std::string icon_folder;
};

// What the last frame cost.
struct RenderStats {
    int objects = 0;     // mesh renderers considered
    int culled = 0;      // of those, outside the view
    int occluded = 0;    // of those, hidden behind nearer ones
    int batches = 0;     // instanced draws of one mesh with one material
    int draw_calls = 0;  // every draw, sky and UI included
    int ui_quads = 0;
    int uploads = 0;  // meshes and textures sent to the GPU, a scene being readied included
    int scene_width = 0, scene_height = 0;  // the 3D view's render size; the UI's is the screen's
};

// Draws the scene at step 8 of the frame, as much of it as the engine's RenderQuality service
// asks for (all of it, at full size, without one): a sky, the mesh renderers lit by the first
// directional light and the ambient, with fog towards the far plane, blob shadows, then every
// canvas on top. Objects outside the view, or hidden behind nearer ones, are left out before
// anything is drawn. It draws into the window's back buffer and calls `present`; a screenshot
// draws the last frame again, so one can be taken at any time. Needs a current OpenGL 3.3
// core context. A scene that a load has built but not yet switched to is drawn once where it
// cannot be seen, so that its first frame finds its meshes, textures and shader variants ready.
class GlRenderer final : public System, public Screenshot {
public:
    [[nodiscard]] static std::unique_ptr<GlRenderer> create(const RendererOptions& options,
                                                            std::string& error);
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    ~GlRenderer() override;

    // Called after each frame is on the window's back buffer: the window's swap.
    std::function<void()> present;
    // Button looks follow this UI input's hover, press and focus (optional).
    void set_ui_events(const UiEventSystem* ui);

    // Draws at the size of the engine's Screen service (1280 x 720 without one).
    void render(Engine& engine) override;
    [[nodiscard]] bool ready_to_show(const Scene& next) const override;
    void draw(Engine& engine, int width, int height);
    [[nodiscard]] const RenderStats& stats() const;
    // Waits until the GPU has finished every command given so far (for timing).
    void finish();

    [[nodiscard]] Texture capture() override;
    bool write_png(const std::string& path) override;

    // `relative` in the folder of the executable.
    [[nodiscard]] static std::string beside_executable(const std::string& relative);

private:
    GlRenderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc
