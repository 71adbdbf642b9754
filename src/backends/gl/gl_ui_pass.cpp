#include "backends/gl/gl_ui_pass.hpp"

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

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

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

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

}  // namespace

GlUiPass::GlUiPass(GlResources& resources, const std::string& font_path)
    : resources_(resources),
      baking_(std::async(std::launch::async, [font_path] { return FontAtlas::load(font_path); })) {}

GlUiPass::~GlUiPass() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (white_) glDeleteTextures(1, &white_);
    if (font_texture_) glDeleteTextures(1, &font_texture_);
    if (sampler_) glDeleteSamplers(1, &sampler_);
}

bool GlUiPass::init(std::string& error) {
    if (!program_.build(kVertex, kFragment, error) || !plain_.build(kVertex, kPlainFragment, error))
        return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // UI images stop at their edges instead of wrapping round; bilinear is plenty at UI sizes.
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return true;
}

// The atlas goes up as one coverage byte a pixel, read as white with that alpha, and without
// mipmaps, which the UI's sampler never reads; the baked bytes are freed once uploaded.
const FontAtlas* GlUiPass::font() {
    if (!baking_.valid()) return font_.get();
    font_ = baking_.get();
    if (!font_) return nullptr;
    std::vector<unsigned char> coverage = font_->take_coverage();
    const int size = FontAtlas::atlas_size();
    glGenTextures(1, &font_texture_);
    glBindTexture(GL_TEXTURE_2D, font_texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return font_.get();
}

void GlUiPass::set_texture(GLuint texture) {
    if (!texture) texture = white_;
    auto first = static_cast<GLsizei>(vertices_.size());
    if (!commands_.empty() && commands_.back().texture == texture) return;
    if (!commands_.empty() && commands_.back().count == 0) {
        commands_.back().texture = texture;
        commands_.back().textured = texture != white_;
        return;
    }
    commands_.push_back({texture, first, 0, texture != white_});
}

void GlUiPass::triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, Color col) {
    a = xf_.apply(a), b = xf_.apply(b), c = xf_.apply(c);
    vertices_.push_back({a.x, a.y, ua.x, ua.y, col.r, col.g, col.b, col.a});
    vertices_.push_back({b.x, b.y, ub.x, ub.y, col.r, col.g, col.b, col.a});
    vertices_.push_back({c.x, c.y, uc.x, uc.y, col.r, col.g, col.b, col.a});
    commands_.back().count += 3;
}

void GlUiPass::quad(const Rect& r, float u0, float v0, float u1, float v1, Color c) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    Vec2 bl{r.x, r.y}, br{r.x + r.w, r.y}, tl{r.x, r.y + r.h}, tr{r.x + r.w, r.y + r.h};
    triangle(bl, br, tr, {u0, v0}, {u1, v0}, {u1, v1}, c);
    triangle(bl, tr, tl, {u0, v0}, {u1, v1}, {u0, v1}, c);
    ++quads_;
}

void GlUiPass::image(const Image& img, const Rect& r, Color c) {
    set_texture(resources_.texture(img.sprite));
    float f = img.fill_amount();
    // Texture rows run from the top, so v is 1 at the bottom edge.
    switch (img.fill_method) {
        case FillMethod::None:
            quad(r, 0, 1, 1, 0, c);
            break;
        case FillMethod::Horizontal:
            quad({r.x, r.y, r.w * f, r.h}, 0, 1, f, 0, c);
            break;
        case FillMethod::Vertical:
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
        Vec2 d{-std::sin(a), -std::cos(a)};
        float t = std::min(std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f,
                           std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f);
        return Vec2{ctr.x + d.x * t, ctr.y + d.y * t};
    };
    std::vector<float> angles{0};
    float corner = std::atan2(hw, hh);  // from straight down to the bottom-left corner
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

void GlUiPass::slider(const UiNode& node, Color tint) {
    auto* s = node.object->get_component<Slider>();
    const Rect& r = node.rect;
    float t = std::clamp(s->normalized_value(), 0.0f, 1.0f);
    float track_h = r.h * 0.35f;
    Rect track{r.x, r.y + (r.h - track_h) * 0.5f, r.w, track_h};
    set_texture(0);
    quad(track, 0, 0, 1, 1, faded({0.15f, 0.15f, 0.18f, 0.85f}, node.alpha));
    quad({track.x, track.y, track.w * t, track.h}, 0, 0, 1, 1,
         faded(mul({0.95f, 0.75f, 0.2f, 1}, tint), node.alpha));
    float handle = r.h;
    quad({r.x + r.w * t - handle * 0.3f, r.y, handle * 0.6f, handle}, 0, 0, 1, 1,
         faded(mul(Color::white(), tint), node.alpha));
}

// A frame round the focused control, in whichever of white or black stands out against it.
void GlUiPass::focus_outline(const UiNode& node) {
    const auto* img = node.object->get_component<Image>();
    Color c = faded(focus_outline_color(img ? img->color : Color::white()), node.alpha);
    const Rect& r = node.rect;
    const float t = std::max(3.0f, 6 * node.scale);
    set_texture(0);
    quad({r.x - t, r.y - t, r.w + 2 * t, t}, 0, 0, 1, 1, c);
    quad({r.x - t, r.y + r.h, r.w + 2 * t, t}, 0, 0, 1, 1, c);
    quad({r.x - t, r.y, t, r.h}, 0, 0, 1, 1, c);
    quad({r.x + r.w, r.y, t, r.h}, 0, 0, 1, 1, c);
}

int GlUiPass::draw(const Engine& engine, int width, int height, const UiEventSystem* ui) {
    vertices_.clear();
    commands_.clear();
    quads_ = 0;
    for (const UiNode& n : layout_ui(engine, width, height)) {
        if (n.alpha <= 0) continue;
        GameObject& o = *n.object;
        xf_ = n.transform;
        Color tint = ui ? ui->tint(o) : Color::white();
        if (auto* img = o.get_component<Image>(); img && img->is_active_and_enabled())
            image(*img, n.rect, faded(mul(img->color, tint), n.alpha));
        if (auto* raw = o.get_component<RawImage>(); raw && raw->is_active_and_enabled()) {
            set_texture(resources_.texture(raw->texture));
            quad(n.rect, 0, 1, 1, 0, faded(mul(raw->color, tint), n.alpha));
        }
        if (auto* s = o.get_component<Slider>(); s && s->is_active_and_enabled()) slider(n, tint);
        if (auto* txt = o.get_component<Text>(); txt && txt->is_active_and_enabled() && !txt->text.empty()) {
            const FontAtlas* f = font();
            if (!f) continue;
            glyphs_.clear();
            float size = txt->font_size * n.scale;
            if (txt->best_fit) size = f->fitting_size(txt->text, n.rect, size, txt->min_font_size * n.scale);
            f->layout(txt->text, n.rect, size, txt->alignment, glyphs_);
            set_texture(font_texture_);
            Color c = faded(txt->color, n.alpha);
            for (const auto& q : glyphs_)
                quad({q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0}, q.u0, q.v0, q.u1, q.v1, c);
        }
        if (ui && ui->focused() == &o) focus_outline(n);
    }
    xf_ = {};
    return submit(width, height);
}

void GlUiPass::warm(int width, int height) {
    vertices_.clear();
    commands_.clear();
    const Rect pixel{0, 0, 1, 1};
    set_texture(white_);
    quad(pixel, 0, 0, 1, 1, Color::white());
    // A picture: the textured program over a colour texture.
    commands_.push_back({white_, static_cast<GLsizei>(vertices_.size()), 0, true});
    quad(pixel, 0, 0, 1, 1, Color::white());
    if (font()) {
        set_texture(font_texture_);
        quad(pixel, 0, 0, 1, 1, Color::white());
    }
    submit(width, height);
}

int GlUiPass::submit(int width, int height) {
    if (vertices_.empty()) return 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const GlProgram* p : {&plain_, &program_}) {
        p->use();
        glUniform2f(p->uniform("u_screen"), static_cast<float>(width), static_cast<float>(height));
    }
    glUniform1i(program_.uniform("u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, sampler_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(UiVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    int calls = 0;
    for (const Command& c : commands_) {
        if (c.count == 0) continue;
        if (!c.textured) {
            plain_.use();
        } else {
            program_.use();
            glBindTexture(GL_TEXTURE_2D, c.texture);
        }
        glDrawArrays(GL_TRIANGLES, c.first, c.count);
        ++calls;
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    return calls;
}

}  // namespace pc
