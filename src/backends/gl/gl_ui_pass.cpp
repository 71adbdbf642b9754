/*
 * Turns the laid-out UI nodes into one vertex array and a list of draw commands, then plays them
 * back with three shader programs. draw() takes the nodes in layout order; its helpers open a
 * command through use() or set_texture() and append vertices through push(), which applies the
 * current node's transform. submit() uploads the array once and issues one draw call for each
 * command that holds vertices. init() has to succeed before draw() or warm(), as it makes the
 * programs, vertex layout and sampler. Fonts and icons load on background workers, and their
 * textures are created when first needed, on the thread that draws.
 */
#include "backends/gl/gl_ui_pass.hpp"

#include "platform/background_work.hpp"
#include "platform/engine.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/raw_image.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_event_system.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

// Positions arrive in pixels with y growing upward, so no flip is needed: at a width of 1280, x =
// 0 maps to -1, 640 to 0 and 1280 to 1.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One shader serves pictures, text and icons alike, because the coverage textures are swizzled to
// read as white with the coverage in alpha, and the vertex colour then tints them.
const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

// Plain colour needs no texture read, which is the larger part of a software rasteriser's
// cost for a translucent panel.
const char* kPlainFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// A rounded box by its signed distance: a panel's corners, its outline and its blurred shadow
// cost a few arithmetic steps a pixel and no texture read.
const char* kShapeFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
out vec4 o_color;
void main() {
    vec2 q = abs(v_uv) - v_shape.xy + v_shape.z;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
    float a = 1.0 - smoothstep(-0.5 * v_shape.w, 0.5 * v_shape.w, d);
    o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

// All three programs share one vertex layout, so vertices of plain and textured quads still have
// to fill the shape attribute.
constexpr float kNoShape[4] = {0, 0, 0, 1};

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Only alpha is scaled, since colours are not premultiplied: the blend function set in submit()
// multiplies the colour by alpha.
Color faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

}  // namespace

// No GL call is made here. Each lambda owns a copy of its path, so the workers do not depend on
// the lifetime of `files`. Slot 0 is the body face and slot 1 the display face, an order font()
// relies on.
GlUiPass::GlUiPass(GlResources& resources, const UiFiles& files) : resources_(resources) {
    faces_[0].baking = run_in_background([f = files.body_font] { return FontAtlas::load(f); });
    faces_[1].baking = run_in_background([f = files.display_font] { return FontAtlas::load(f); });
    packing_ = run_in_background([f = files.icon_folder] { return IconSheet::load(f); });
}

// Handles stay 0 until their object is created, so this also works when init() failed or no text
// or icon was ever drawn. The GL context must still be current.
GlUiPass::~GlUiPass() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (Face& f : faces_)
        if (f.texture) glDeleteTextures(1, &f.texture);
    if (icon_texture_) glDeleteTextures(1, &icon_texture_);
    if (sampler_) glDeleteSamplers(1, &sampler_);
}

// A program that fails to build returns before any GL buffer, vertex array or sampler is made,
// with the reason left in `error`.
bool GlUiPass::init(std::string& error) {
    if (!program_.build(kVertex, kFragment, error) || !plain_.build(kVertex, kPlainFragment, error) ||
        !shape_.build(kVertex, kShapeFragment, error))
        return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    // The buffer must be bound before the attribute pointers are set, because each pointer records
    // the buffer bound at that moment. submit() later refills this same buffer, so the layout is
    // set up only once.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Offsets follow the field order of UiVertex, in floats: position at 0, texture point at 2,
    // colour at 4, shape at 8, twelve in all. A change to that struct has to be matched here and
    // in the locations of kVertex.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(8 * sizeof(float)));
    glBindVertexArray(0);
    // UI images stop at their edges instead of wrapping round; bilinear is plenty at UI sizes.
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A bound sampler overrides the filter and wrap settings stored in a texture, so textures
    // shared through GlResources need no change of their own for the UI.
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return true;
}

// The atlas goes up as one coverage byte a pixel, read as white with that alpha, and without
// mipmaps, which the UI's sampler never reads; the baked bytes are freed once uploaded. A
// display face that cannot be read leaves its titles to the body face.
GlUiPass::Face* GlUiPass::font(FontFace face) {
    Face& f = faces_[face == FontFace::Display ? 1 : 0];
    // get() waits if the worker is still baking, and leaves the future invalid, so the atlas is
    // fetched and uploaded once. A face that failed keeps a null atlas and is not tried again.
    if (f.baking.valid()) {
        f.atlas = f.baking.get();
        if (f.atlas) upload(f);
    }
    if (f.atlas) return &f;
    // The fallback goes one step at most: a missing body face gives null, and draw() then skips
    // the text.
    return face == FontFace::Display ? font(FontFace::Body) : nullptr;
}

void GlUiPass::upload(Face& f) {
    std::vector<unsigned char> coverage = f.atlas->take_coverage();
    const int size = FontAtlas::atlas_size();
    glGenTextures(1, &f.texture);
    glBindTexture(GL_TEXTURE_2D, f.texture);
    // Rows are single bytes packed tightly; the default alignment of 4 would expect padding
    // whenever a row's length is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Only level 0 is supplied, so it is named as the last one; together with a filter that reads
    // no mipmaps this keeps the texture complete even without the sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

// The sheet goes up once, as the font atlases do: one coverage byte a pixel read as white
// with that alpha, without mipmaps (the UI's sampler reads none); only the cells stay here.
void GlUiPass::upload(IconSheet sheet) {
    icons_ = std::move(sheet);
    // With no icons the texture name stays 0, which icon() checks before drawing.
    if (icons_.empty()) return;
    const std::vector<std::uint8_t> coverage = icons_.take_coverage();
    glGenTextures(1, &icon_texture_);
    glBindTexture(GL_TEXTURE_2D, icon_texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, icons_.width(), icons_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 coverage.data());
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

// Makes the last command fit the coming vertices: it is kept when kind and texture match,
// retargeted when still empty, and otherwise followed by a new one starting at the current vertex
// count. Two texts from one atlas thus share a draw call, while a picture drawn between them makes
// it three.
void GlUiPass::use(Kind kind, GLuint texture) {
    // Untextured kinds drop the texture name, so that a stray value cannot split a batch.
    if (kind != Kind::Textured) texture = 0;
    auto first = static_cast<GLsizei>(vertices_.size());
    if (!commands_.empty() && commands_.back().kind == kind && commands_.back().texture == texture) return;
    // Nothing has been pushed since this command was opened, so its `first` still holds and only
    // its kind and texture need to change.
    if (!commands_.empty() && commands_.back().count == 0) {
        commands_.back().kind = kind;
        commands_.back().texture = texture;
        return;
    }
    commands_.push_back({kind, texture, first, 0});
}

// Adds a vertex without counting it: the caller must have opened a command and must raise its
// count to match. Only the position is transformed; the texture point stays in the box's own
// frame, so the distance field remains right on a turned node.
void GlUiPass::push(Vec2 p, Vec2 uv, Color c, const float shape[4]) {
    p = xf_.apply(p);
    vertices_.push_back({p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a, shape[0], shape[1], shape[2], shape[3]});
}

// Vertices and count grow together here, which keeps each command's range contiguous in the array.
void GlUiPass::triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, Color col) {
    push(a, ua, col, kNoShape);
    push(b, ub, col, kNoShape);
    push(c, uc, col, kNoShape);
    commands_.back().count += 3;
}

void GlUiPass::box(const Rect& r, float radius, float soft, Color top, Color bottom) {
    // Returns before use(), so that an invisible box does not break up a batch.
    if (r.w <= 0 || r.h <= 0 || (top.a <= 0 && bottom.a <= 0)) return;
    use(Kind::Shape);
    const float hw = r.w * 0.5f, hh = r.h * 0.5f;
    // The radius is held to half the shorter side: a 100 by 40 box asked for 30 gets 20 and
    // becomes a capsule. A softness of at least 1 keeps the two smoothstep limits apart and
    // smooths the edge over a pixel.
    const float shape[4] = {hw, hh, std::clamp(radius, 0.0f, std::min(hw, hh)), std::max(soft, 1.0f)};
    // The quad reaches past the box by the blur, so the soft edge is not cut.
    const float m = shape[3] * 0.5f + 1;
    const Vec2 c{r.x + hw, r.y + hh};
    const float y0 = -hh - m, y1 = hh + m;
    auto at = [&](float y) {
        const float t = std::clamp((y + hh) / (2 * hh), 0.0f, 1.0f);  // 0 at the bottom edge
        return Color{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                     bottom.b + (top.b - bottom.b) * t, bottom.a + (top.a - bottom.a) * t};
    };
    // Both quad edges lie outside the box, so the clamp yields exactly `bottom` and `top` here,
    // and the rasteriser blends between them. For a height of 40 and a softness of 1.5, m is 1.75
    // and y0 is -21.75, where t would be about -0.04 and becomes 0.
    const Color cb = at(y0), ct = at(y1);
    Vec2 p[4] = {{-hw - m, y0}, {hw + m, y0}, {hw + m, y1}, {-hw - m, y1}};
    const Color col[4] = {cb, cb, ct, ct};
    // The offset from the centre is passed as the texture point too, which is what the shape
    // shader measures its distance from.
    for (int i : {0, 1, 2, 0, 2, 3}) push({c.x + p[i].x, c.y + p[i].y}, p[i], col[i], shape);
    commands_.back().count += 6;
    ++quads_;
}

// The shadow first, then the outline as a larger box behind the face, then the face.
void GlUiPass::shaped(const ImageShape& shape, const Rect& r, float scale, Color top, Color bottom,
                      float alpha) {
    const float radius = shape.corner_radius * scale;
    const float aa = 1.5f;
    if (radius <= 0 && shape.shadow <= 0 && shape.outline <= 0) {
        // A square gradient (a full-screen backdrop) needs no distance field: the plain
        // shader blends the corners' colours at a fraction of the cost per pixel.
        if (r.w <= 0 || r.h <= 0 || (top.a <= 0 && bottom.a <= 0)) return;
        use(Kind::Plain);
        const Vec2 p[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        // The first two corners are on the lower edge, as y grows upward.
        const Color col[4] = {bottom, bottom, top, top};
        for (int i : {0, 1, 2, 0, 2, 3}) push(p[i], {}, col[i], kNoShape);
        commands_.back().count += 6;
        ++quads_;
        return;
    }
    if (shape.shadow > 0 && shape.shadow_opacity > 0) {
        const float blur = shape.shadow * scale;
        // The shadow is as strong as the more opaque end of the gradient and fades with the node.
        const Color s{0, 0, 0, shape.shadow_opacity * alpha * std::max(top.a, bottom.a)};
        // The shadow box keeps the face's size but is rounder by half the blur: radius 8 with a
        // blur of 12 gives 14.
        box({r.x + shape.shadow_offset.x * scale, r.y + shape.shadow_offset.y * scale, r.w, r.h},
            radius + blur * 0.5f, blur, s, s);
    }
    Rect face = r;
    if (shape.outline > 0) {
        const Color o = faded(shape.outline_color, alpha);
        box(r, radius, aa, o, o);
        const float w = shape.outline * scale;
        // Insets the face by the outline's width on each side. When the outline takes up half the
        // box or more, nothing is left, box() returns early and only the outline's colour shows.
        face = {r.x + w, r.y + w, r.w - 2 * w, r.h - 2 * w};
        top = {top.r, top.g, top.b, top.a};
    }
    // The inner radius shrinks by the outline's width so that the two curves stay concentric: 12
    // with an outline of 2 gives 10. box() raises a negative result to 0.
    box(face, radius - (r.w - face.w) * 0.5f, aa, top, bottom);
}

void GlUiPass::icon(const Image& img, const Rect& r, Color c) {
    // The first icon drawn waits for the packing worker; get() empties the future, so the upload
    // happens once.
    if (packing_.valid()) upload(packing_.get());
    auto cell = icons_.find(img.icon);
    if (!cell || !icon_texture_) return;
    set_texture(icon_texture_);
    // Square, centred in the element whatever its shape.
    const float side = std::min(r.w, r.h);
    // The cell's v values are swapped because its v0 is the top row while quad() takes the bottom
    // edge first. A 200 by 100 element gets a 100-pixel icon, 50 in from the left.
    quad({r.x + (r.w - side) * 0.5f, r.y + (r.h - side) * 0.5f, side, side}, cell->u0, cell->v1, cell->u1,
         cell->v0, c);
}

// (u0, v0) belongs to the bottom left corner and (u1, v1) to the top right. The caller must have
// chosen the command first, as quad() opens none.
void GlUiPass::quad(const Rect& r, float u0, float v0, float u1, float v1, Color c) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    Vec2 bl{r.x, r.y}, br{r.x + r.w, r.y}, tl{r.x, r.y + r.h}, tr{r.x + r.w, r.y + r.h};
    triangle(bl, br, tr, {u0, v0}, {u1, v0}, {u1, v1}, c);
    triangle(bl, tr, tl, {u0, v0}, {u1, v1}, {u0, v1}, c);
    ++quads_;
}

void GlUiPass::image(const Image& img, const Rect& r, float scale, Color tint, float alpha) {
    const Color c = faded(mul(img.color, tint), alpha);
    // An icon name takes precedence over both the shape and the sprite.
    if (!img.icon.empty()) {
        icon(img, r, c);
        return;
    }
    const ImageShape& shape = img.shape;
    const bool fancy = shape.corner_radius > 0 || shape.bottom_color || shape.outline > 0 || shape.shadow > 0;
    // Only an image without a sprite is shaped, and only with no fill or a horizontal one;
    // otherwise the path below runs and ignores the shape.
    if (!img.sprite && fancy &&
        (img.fill_method == FillMethod::None || img.fill_method == FillMethod::Horizontal)) {
        const Color bottom = shape.bottom_color ? faded(mul(*shape.bottom_color, tint), alpha) : c;
        Rect filled = r;
        // The rectangle is narrowed before shaping, so a partly filled bar keeps round corners at
        // both ends.
        if (img.fill_method == FillMethod::Horizontal) filled.w *= img.fill_amount();
        if (filled.w > 0) shaped(shape, filled, scale, c, bottom, alpha);
        return;
    }
    // A texture name of 0 selects the plain shader, and the image becomes a flat block of its
    // colour.
    set_texture(resources_.texture(img.sprite));
    float f = img.fill_amount();
    // Texture rows run from the top, so v is 1 at the bottom edge.
    switch (img.fill_method) {
        case FillMethod::None:
            quad(r, 0, 1, 1, 0, c);
            break;
        case FillMethod::Horizontal:
            // The texture range is cut by the same fraction as the rectangle, so the picture is
            // uncovered rather than squeezed: at 0.25 the left quarter shows.
            quad({r.x, r.y, r.w * f, r.h}, 0, 1, f, 0, c);
            break;
        case FillMethod::Vertical:
            // Fills upward from the bottom edge: at 0.25, v runs from 1 to 0.75, the lowest
            // quarter of the picture.
            quad({r.x, r.y, r.w, r.h * f}, 0, 1, 1, 1 - f, c);
            break;
        case FillMethod::Radial360:
            radial(r, f, c);
            break;
    }
}

// A clockwise sweep from the bottom edge's centre: a fan from the centre to the rectangle's
// outline, with the corners as exact vertices.
void GlUiPass::radial(const Rect& r, float fill, Color c) {
    if (fill <= 0 || r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    const float two_pi = 2 * std::numbers::pi_v<float>;
    const float end = fill * two_pi;
    Vec2 ctr{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    float hw = r.w * 0.5f, hh = r.h * 0.5f;
    auto edge = [&](float a) {
        // Angle 0 points straight down and a quarter turn points left, which makes growing angles
        // run clockwise.
        Vec2 d{-std::sin(a), -std::cos(a)};
        // The ray leaves the rectangle at the nearer of its side and its top or bottom. A
        // component close to zero never meets its edge, so a huge distance stands in and no
        // division by zero occurs.
        float t = std::min(std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f,
                           std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f);
        return Vec2{ctr.x + d.x * t, ctr.y + d.y * t};
    };
    std::vector<float> angles{0};
    float corner = std::atan2(hw, hh);  // from straight down to the bottom-left corner
    // Only corners the sweep has passed are added. In a square filled to one half the angles are
    // 0, 45, 135 and 180 degrees, giving three triangles.
    for (float a :
         {corner, std::numbers::pi_v<float> - corner, std::numbers::pi_v<float> + corner, two_pi - corner})
        if (a < end) angles.push_back(a);
    angles.push_back(end);
    std::sort(angles.begin(), angles.end());
    auto uv = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.w, 1 - (p.y - r.y) / r.h}; };
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        Vec2 a = edge(angles[i]), b = edge(angles[i + 1]);
        triangle(ctr, a, b, uv(ctr), uv(a), uv(b), c);
    }
    ++quads_;
}

// A window onto the texture: a plain quad when it is the whole, unturned picture; else a fan
// round the middle whose corners (or rim) read their texture points from the window.
void GlUiPass::raw_image(const RawImage& raw, const Rect& r, Color c) {
    set_texture(resources_.texture(raw.texture));
    // Exact comparison is enough: a window that is even slightly off takes the general path, which
    // draws it correctly too.
    const bool whole = raw.uv_rotation == 0 && raw.uv_centre.x == 0.5f && raw.uv_centre.y == 0.5f &&
                       raw.uv_extent.x == 1 && raw.uv_extent.y == 1;
    if (!raw.round && whole) {
        quad(r, 0, 1, 1, 0, c);
        return;
    }
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    const Vec2 mid{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    // Points are offsets from the middle in fractions of the rectangle, from -0.5 to 0.5, the same
    // units uv_at() is given.
    auto point = [&](Vec2 at) { return Vec2{mid.x + at.x * r.w, mid.y + at.y * r.h}; };
    const Vec2 centre_uv = raw.uv_at({});
    if (!raw.round) {
        const Vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 a = corners[i], b = corners[(i + 1) % 4];
            triangle(mid, point(a), point(b), centre_uv, raw.uv_at(a), raw.uv_at(b), c);
        }
        ++quads_;
        return;
    }
    // Enough sides that the rim reads as a circle at a HUD's sizes.
    constexpr int kSides = 48;
    const float step = 2 * std::numbers::pi_v<float> / kSides;
    // The radius is half the rectangle in each direction, so a rectangle that is not square yields
    // an ellipse.
    Vec2 prev{0.5f, 0};
    for (int i = 1; i <= kSides; ++i) {
        const Vec2 next{0.5f * std::cos(step * static_cast<float>(i)),
                        0.5f * std::sin(step * static_cast<float>(i))};
        triangle(mid, point(prev), point(next), centre_uv, raw.uv_at(prev), raw.uv_at(next), c);
        // Neighbouring triangles reuse the same rim point, which leaves no crack between them.
        prev = next;
    }
    ++quads_;
}

// The node must carry a Slider, as the pointer is used unchecked; draw() tests for it first.
void GlUiPass::slider(const UiNode& node, Color tint) {
    auto* s = node.object->get_component<Slider>();
    const Rect& r = node.rect;
    float t = std::clamp(s->normalized_value(), 0.0f, 1.0f);
    float track_h = r.h * 0.35f;
    // The track is centred vertically: in a 20-pixel row it is 7 high and starts 6.5 up.
    Rect track{r.x, r.y + (r.h - track_h) * 0.5f, r.w, track_h};
    set_texture(0);
    quad(track, 0, 0, 1, 1, faded({0.15f, 0.15f, 0.18f, 0.85f}, node.alpha));
    quad({track.x, track.y, track.w * t, track.h}, 0, 0, 1, 1,
         faded(mul({0.95f, 0.75f, 0.2f, 1}, tint), node.alpha));
    float handle = r.h;
    // The handle is centred on the value, so at either end half of it reaches past the track: 6
    // pixels for a height of 20.
    quad({r.x + r.w * t - handle * 0.3f, r.y, handle * 0.6f, handle}, 0, 0, 1, 1,
         faded(mul(Color::white(), tint), node.alpha));
}

// A ring round the focused control, in whichever of white or black stands out against it: a
// larger rounded box drawn behind the control's own face.
void GlUiPass::focus_outline(const UiNode& node) {
    const auto* img = node.object->get_component<Image>();
    Color c = faded(focus_outline_color(img ? img->color : Color::white()), node.alpha);
    const Rect& r = node.rect;
    // The ring never gets thinner than 3 pixels: a scale of 0.4 would give 2.4.
    const float t = std::max(3.0f, 6 * node.scale);
    const float radius = img ? img->shape.corner_radius * node.scale : 0;
    // Adding the thickness to the radius keeps the ring evenly wide round the corners.
    box({r.x - t, r.y - t, r.w + 2 * t, r.h + 2 * t}, radius + t, 1.5f, c, c);
}

int GlUiPass::draw(const Engine& engine, int width, int height, const UiEventSystem* ui) {
    // Clearing keeps the vectors' capacity, so later frames seldom need to allocate.
    vertices_.clear();
    commands_.clear();
    quads_ = 0;
    for (const UiNode& n : layout_ui(engine, width, height)) {
        if (n.alpha <= 0) continue;
        GameObject& o = *n.object;
        // Must be set before any helper runs for this node, since push() reads it.
        xf_ = n.transform;
        Color tint = ui ? ui->tint(o) : Color::white();
        // Drawn before the node's own components, because later vertices cover earlier ones; the
        // same rule puts text above the image and slider of its node.
        if (ui && ui->focused() == &o) focus_outline(n);
        if (auto* img = o.get_component<Image>(); img && img->is_active_and_enabled())
            image(*img, n.rect, n.scale, tint, n.alpha);
        if (auto* raw = o.get_component<RawImage>(); raw && raw->is_active_and_enabled())
            raw_image(*raw, n.rect, faded(mul(raw->color, tint), n.alpha));
        if (auto* s = o.get_component<Slider>(); s && s->is_active_and_enabled()) slider(n, tint);
        if (auto* txt = o.get_component<Text>(); txt && txt->is_active_and_enabled() && !txt->text.empty()) {
            Face* face = font(txt->face);
            // Text is the node's last component, so moving on to the next node loses nothing else.
            if (!face) continue;
            const FontAtlas* f = face->atlas.get();
            glyphs_.clear();
            float size = txt->font_size * n.scale;
            if (txt->best_fit) size = f->fitting_size(txt->text, n.rect, size, txt->min_font_size * n.scale);
            f->layout(txt->text, n.rect, size, txt->alignment, glyphs_);
            set_texture(face->texture);
            Color c = faded(txt->color, n.alpha);
            // The glyphs all come from one atlas, so a string adds to a single command.
            for (const auto& q : glyphs_)
                quad({q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0}, q.u0, q.v0, q.u1, q.v1, c);
        }
    }
    // warm() sets no transform of its own, so the last node's must not linger.
    xf_ = {};
    return submit(width, height);
}

// Goes through the same use(), box() and submit() path as a frame, so the driver sees the same
// programs and state. The quads it counts do not reach the next frame's total, as draw() starts
// again from zero.
void GlUiPass::warm(int width, int height) {
    vertices_.clear();
    commands_.clear();
    const Rect pixel{0, 0, 1, 1};
    use(Kind::Plain);
    quad(pixel, 0, 0, 1, 1, Color::white());
    box(pixel, 0.5F, 1, Color::white(), Color::white());
    // Asking for the body face waits for its baking and uploads its atlas, which spares the first
    // frame with text that cost. Without the face the textured quad is left out.
    if (Face* f = font(FontFace::Body)) {
        use(Kind::Textured, f->texture);
        quad(pixel, 0, 0, 1, 1, Color::white());
    }
    submit(width, height);
}

int GlUiPass::submit(int width, int height) {
    // With nothing to draw, the GL state is left untouched.
    if (vertices_.empty()) return 0;
    // Order alone decides what covers what, and a transform may reverse a triangle's winding. Both
    // tests are still off on return, so a later 3D pass has to enable what it needs.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses a source factor of one so that the target's own alpha stays right: 0.5 over an
    // opaque pixel gives 0.5 + 0.5 = 1, where the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Uniforms belong to a program, so a new window size has to reach all three.
    for (const GlProgram* p : {&plain_, &program_, &shape_}) {
        p->use();
        glUniform2f(p->uniform("u_screen"), static_cast<float>(width), static_cast<float>(height));
    }
    glUniform1i(program_.uniform("u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, sampler_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Fresh storage each time lets the driver keep the old data for draws still in flight instead
    // of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(UiVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    int calls = 0;
    for (const Command& c : commands_) {
        // A command stays empty when its caller chose a texture and the quad was then rejected as
        // invisible.
        if (c.count == 0) continue;
        if (c.kind == Kind::Plain) {
            plain_.use();
        } else if (c.kind == Kind::Shape) {
            shape_.use();
        } else {
            program_.use();
            glBindTexture(GL_TEXTURE_2D, c.texture);
        }
        glDrawArrays(GL_TRIANGLES, c.first, c.count);
        ++calls;
    }
    glBindVertexArray(0);
    // A sampler left on unit 0 would override the settings of textures drawn there later.
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    return calls;
}

}  // namespace pc
