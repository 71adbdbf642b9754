#pragma once

#include "backends/gl/gl_font.hpp"
#include "backends/gl/gl_program.hpp"
#include "backends/gl/gl_resources.hpp"
#include "platform/math.hpp"
#include "platform/ui/ui_layout.hpp"

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace pc {

class Engine;
class Image;
class UiEventSystem;

// Draws the canvases over the 3D view: images with their fills, raw images, sliders and text,
// in sibling order, batched into as few draw calls as texture changes allow.
class GlUiPass {
public:
    // The font is baked on a worker from here on, while the rest of start-up goes on.
    GlUiPass(GlResources& resources, const std::string& font_path);
    GlUiPass(const GlUiPass&) = delete;
    GlUiPass& operator=(const GlUiPass&) = delete;
    ~GlUiPass();

    bool init(std::string& error);
    // Returns the number of draw calls made.
    int draw(const Engine& engine, int width, int height, const UiEventSystem* ui);
    [[nodiscard]] int last_quad_count() const { return quads_; }
    // Draws one quad of each kind the pass makes (plain, picture, text) into whatever the
    // caller has scissored, so that the driver compiles their shader variants before a frame
    // that shows them.
    void warm(int width, int height);

private:
    struct UiVertex {
        float x, y, u, v, r, g, b, a;
    };
    struct Command {
        GLuint texture;
        GLsizei first, count;
        bool textured;  // the white texture stands for none: plain colour
    };
    int submit(int width, int height);
    void set_texture(GLuint texture);
    void quad(const Rect& r, float u0, float v0, float u1, float v1, Color c);
    void triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, Color col);
    void image(const Image& img, const Rect& r, Color c);
    void radial(const Rect& r, float fill, Color c);
    void slider(const UiNode& node, Color tint);
    void focus_outline(const UiNode& node);
    [[nodiscard]] const FontAtlas* font();

    GlResources& resources_;
    std::future<std::unique_ptr<FontAtlas>> baking_;
    std::unique_ptr<FontAtlas> font_;
    GlProgram program_, plain_;  // textured, and plain colour
    GLuint vao_ = 0, vbo_ = 0, white_ = 0, sampler_ = 0, font_texture_ = 0;
    std::vector<UiVertex> vertices_;
    std::vector<Command> commands_;
    std::vector<FontAtlas::Quad> glyphs_;
    int quads_ = 0;
    UiTransform xf_;  // the turn and scale of the node being drawn
};

}  // namespace pc
