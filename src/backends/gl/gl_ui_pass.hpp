#pragma once

#include "backends/gl/gl_font.hpp"
#include "backends/gl/gl_program.hpp"
#include "backends/gl/gl_resources.hpp"
#include "backends/gl/icon_sheet.hpp"
#include "platform/math.hpp"
#include "platform/ui/ui_layout.hpp"

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace pc {

class Engine;
class Image;
class RawImage;
class UiEventSystem;
struct ImageShape;

// The files the UI draws with.
struct UiFiles {
    std::string body_font, display_font, icon_folder;
};

// Draws the canvases over the 3D view: images with their fills, shaped panels (rounded, with
// a gradient, an outline and a soft shadow, from one signed-distance shader), icons, raw
// images, sliders and text, in sibling order, batched into as few draw calls as changes of
// texture and shader allow.
class GlUiPass {
public:
    // The fonts are baked and the icons packed on workers from here on, while the rest of
    // start-up goes on.
    explicit GlUiPass(GlResources& resources, const UiFiles& files);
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
    // For shapes, (u, v) is the point relative to the box's centre in pixels and `shape` holds
    // the box's half size, corner radius and edge softness; the other shaders ignore it.
    struct UiVertex {
        float x, y, u, v, r, g, b, a;
        float hx, hy, radius, soft;
    };
    enum class Kind { Plain, Textured, Shape };
    struct Command {
        Kind kind;
        GLuint texture;
        GLsizei first, count;
    };
    int submit(int width, int height);
    void use(Kind kind, GLuint texture = 0);
    void set_texture(GLuint texture) { use(texture ? Kind::Textured : Kind::Plain, texture); }
    void quad(const Rect& r, float u0, float v0, float u1, float v1, Color c);
    void triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, Color col);
    void push(Vec2 p, Vec2 uv, Color c, const float shape[4]);
    // A rounded box filling `r`, `top` to `bottom` from the top edge down, its edge blurred
    // over `soft` pixels.
    void box(const Rect& r, float radius, float soft, Color top, Color bottom);
    void shaped(const ImageShape& shape, const Rect& r, float scale, Color top, Color bottom, float alpha);
    void icon(const Image& img, const Rect& r, Color c);
    void image(const Image& img, const Rect& r, float scale, Color tint, float alpha);
    void radial(const Rect& r, float fill, Color c);
    void raw_image(const RawImage& raw, const Rect& r, Color c);
    void slider(const UiNode& node, Color tint);
    void focus_outline(const UiNode& node);
    struct Face {
        std::future<std::unique_ptr<FontAtlas>> baking;
        std::unique_ptr<FontAtlas> atlas;
        GLuint texture = 0;
    };
    [[nodiscard]] Face* font(FontFace face);
    void upload(Face& f);
    void upload(IconSheet sheet);

    GlResources& resources_;
    Face faces_[2];  // body, display
    std::future<IconSheet> packing_;
    IconSheet icons_;
    GLuint icon_texture_ = 0;
    GlProgram program_, plain_, shape_;  // textured, plain colour, signed-distance box
    GLuint vao_ = 0, vbo_ = 0, sampler_ = 0;
    std::vector<UiVertex> vertices_;
    std::vector<Command> commands_;
    std::vector<FontAtlas::Quad> glyphs_;
    int quads_ = 0;
    UiTransform xf_;  // the turn and scale of the node being drawn
};

}  // namespace pc
