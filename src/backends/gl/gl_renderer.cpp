#include "backends/gl/gl_renderer.hpp"

#include "backends/gl/gl_program.hpp"
#include "backends/gl/gl_resources.hpp"
#include "backends/gl/gl_ui_pass.hpp"
#include "backends/stb/image_file.hpp"
#include "platform/blob_shadow.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/frustum.hpp"
#include "platform/light.hpp"
#include "platform/log.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/render_settings.hpp"
#include "platform/screen.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 a_model;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    vec4 w = a_model * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = transpose(inverse(mat3(a_model))) * a_normal;
    v_uv = a_uv;
    gl_Position = u_view_proj * w;
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform int u_textured;
uniform int u_unlit;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
out vec4 o_color;
void main() {
    vec4 base = u_color;
    if (u_textured != 0) base *= texture(u_texture, v_uv);
    vec3 c = base.rgb;
    if (u_unlit == 0) {
        float d = max(dot(normalize(v_normal), u_sun_dir), 0.0);
        c *= u_ambient + u_sun_color * d;
    }
    float f = smoothstep(u_fog_range.x, u_fog_range.y, distance(v_world, u_eye));
    o_color = vec4(mix(c, u_fog_color, f), base.a);
}
)";

const char* kSkyVertex = R"(#version 330 core
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 v_ndc;
uniform mat4 u_inv_view_proj;
uniform vec3 u_eye;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
out vec4 o_color;
void main() {
    vec4 p = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w - u_eye);
    vec3 c = mix(u_horizon, u_top, smoothstep(0.0, 0.35, dir.y));
    c += u_sun_color * pow(max(dot(dir, u_sun_dir), 0.0), 800.0);
    o_color = vec4(c, 1.0);
}
)";

const char* kShadowFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform float u_opacity;
out vec4 o_color;
void main() {
    float r = length(v_uv * 2.0 - 1.0);
    o_color = vec4(0.0, 0.0, 0.0, u_opacity * (1.0 - smoothstep(0.35, 1.0, r)));
}
)";

struct DrawItem {
    const Material* material;
    const Mesh* mesh;
    const MeshPtr* mesh_ptr;
    bool transparent;
    Mat4 model;
};

void set_color3(GLint loc, Color c, float k = 1) { glUniform3f(loc, c.r * k, c.g * k, c.b * k); }

} // namespace

struct GlRenderer::Impl {
    GLuint instance_vbo = 0, sky_vao = 0, fbo = 0, color_rb = 0, depth_rb = 0;
    int fb_w = 0, fb_h = 0;
    bool drawn = false;
    std::unique_ptr<GlResources> resources;
    std::unique_ptr<GlUiPass> ui;
    GlProgram mesh, sky, shadow;
    const UiEventSystem* ui_events = nullptr;
    Material fallback{"Default", {0.7f, 0.7f, 0.7f, 1}, nullptr, false};
    RenderStats stats;
    std::vector<DrawItem> items;
    std::vector<float> instances;
    std::uint64_t frames = 0;

    ~Impl() {
        ui.reset();
        resources.reset();
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color_rb) glDeleteRenderbuffers(1, &color_rb);
        if (depth_rb) glDeleteRenderbuffers(1, &depth_rb);
        if (instance_vbo) glDeleteBuffers(1, &instance_vbo);
        if (sky_vao) glDeleteVertexArrays(1, &sky_vao);
    }

    void ensure_framebuffer(int w, int h) {
        if (fbo && w == fb_w && h == fb_h) return;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &color_rb);
            glGenRenderbuffers(1, &depth_rb);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, color_rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_rb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            log_error("renderer: the {}x{} frame buffer is incomplete", w, h);
        fb_w = w;
        fb_h = h;
    }

    // Points the instance attributes of the bound VAO at `first` matrices into the buffer.
    static void point_instances(std::size_t first) {
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                  reinterpret_cast<void*>(first * sizeof(Mat4) + i * 4 * sizeof(float)));
    }

    void draw_scene(Engine& engine, int w, int h);
    void draw_meshes(Engine& engine, const Mat4& vp, const Frustum& frustum);
    void draw_shadows(Engine& engine, const Mat4& vp, const Frustum& frustum);
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

std::string GlRenderer::default_font_path() {
    std::string base;
    if (char* p = SDL_GetBasePath()) {
        base = p;
        SDL_free(p);
    }
    return base + "assets/fonts/DejaVuSans.ttf";
}

std::unique_ptr<GlRenderer> GlRenderer::create(const RendererOptions& options, std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed";
        return nullptr;
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    Impl& s = *r->impl_;
    if (!s.mesh.build(kMeshVertex, kMeshFragment, error) || !s.sky.build(kSkyVertex, kSkyFragment, error) ||
        !s.shadow.build(kMeshVertex, kShadowFragment, error)) {
        error = "shader: " + error;
        return nullptr;
    }
    glGenBuffers(1, &s.instance_vbo);
    glGenVertexArrays(1, &s.sky_vao);
    s.resources = std::make_unique<GlResources>(s.instance_vbo);
    auto font = FontAtlas::load(options.font_path.empty() ? default_font_path() : options.font_path);
    s.ui = std::make_unique<GlUiPass>(*s.resources, std::move(font));
    if (!s.ui->init(error)) {
        error = "shader: " + error;
        return nullptr;
    }
    log_info("renderer: {} ({})", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
             reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return r;
}

void GlRenderer::set_ui_events(const UiEventSystem* ui) { impl_->ui_events = ui; }
const RenderStats& GlRenderer::stats() const { return impl_->stats; }

void GlRenderer::render(Engine& engine) {
    const Screen* screen = engine.service<Screen>();
    draw(engine, screen ? screen->width : 1280, screen ? screen->height : 720);
}

void GlRenderer::draw(Engine& engine, int w, int h) {
    Impl& s = *impl_;
    w = std::max(w, 1);
    h = std::max(h, 1);
    s.stats = {};
    s.ensure_framebuffer(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glViewport(0, 0, w, h);
    s.draw_scene(engine, w, h);
    s.stats.draw_calls += s.ui->draw(engine, w, h, s.ui_events);
    s.stats.ui_quads = s.ui->last_quad_count();

    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.drawn = true;
    if (++s.frames % 600 == 0) s.resources->collect();
    if (present) present();
}

void GlRenderer::Impl::draw_scene(Engine& engine, int w, int h) {
    Camera* cam = Camera::main(engine);
    if (!cam)
        for (Camera* c : engine.find_objects_of_type<Camera>())
            if (c->is_active_and_enabled()) {
                cam = c;
                break;
            }
    RenderSettings* env = nullptr;
    for (RenderSettings* r : engine.find_objects_of_type<RenderSettings>())
        if (r->is_active_and_enabled()) {
            env = r;
            break;
        }
    Color top = env ? env->sky_top : cam ? cam->background : RenderSettings{}.sky_top;
    glClearColor(top.r, top.g, top.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) return;

    Light* sun = nullptr;
    for (Light* l : engine.find_objects_of_type<Light>())
        if (l->is_active_and_enabled()) {
            sun = l;
            break;
        }
    Vec3 sun_dir = sun ? -sun->transform().forward() : Vec3{0.4f, 0.8f, -0.3f}.normalized();
    Color sun_color = sun ? sun->color : Light{}.color;
    float sun_k = sun ? sun->intensity : 1.0f;
    Color horizon = env ? env->sky_horizon
                        : Color{top.r + (1 - top.r) * 0.45f, top.g + (1 - top.g) * 0.45f, top.b + (1 - top.b) * 0.45f, 1};
    Color ambient = env ? env->ambient : RenderSettings{}.ambient;
    Color fog = env ? env->fog_color : horizon;
    bool fog_on = !env || env->fog;
    float fog_start = (env ? env->fog_start : RenderSettings{}.fog_start) * cam->far_clip;

    Vec3 eye = cam->transform().position();
    Mat4 proj = Mat4::perspective(cam->field_of_view, static_cast<float>(w) / static_cast<float>(h), cam->near_clip,
                                  cam->far_clip);
    Mat4 vp = proj * Mat4::view(eye, cam->transform().rotation());
    Frustum frustum = Frustum::from_view_projection(vp);

    glDisable(GL_DEPTH_TEST);
    sky.use();
    glUniformMatrix4fv(sky.uniform("u_inv_view_proj"), 1, GL_FALSE, vp.inverse().m.data());
    glUniform3f(sky.uniform("u_eye"), eye.x, eye.y, eye.z);
    set_color3(sky.uniform("u_top"), top);
    set_color3(sky.uniform("u_horizon"), horizon);
    glUniform3f(sky.uniform("u_sun_dir"), sun_dir.x, sun_dir.y, sun_dir.z);
    set_color3(sky.uniform("u_sun_color"), sun_color, sun_k);
    glBindVertexArray(sky_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.draw_calls;

    mesh.use();
    glUniformMatrix4fv(mesh.uniform("u_view_proj"), 1, GL_FALSE, vp.m.data());
    glUniform3f(mesh.uniform("u_sun_dir"), sun_dir.x, sun_dir.y, sun_dir.z);
    set_color3(mesh.uniform("u_sun_color"), sun_color, sun_k);
    set_color3(mesh.uniform("u_ambient"), ambient);
    glUniform3f(mesh.uniform("u_eye"), eye.x, eye.y, eye.z);
    set_color3(mesh.uniform("u_fog_color"), fog);
    glUniform2f(mesh.uniform("u_fog_range"), fog_on ? fog_start : 1e30f, fog_on ? cam->far_clip : 2e30f);
    glUniform1i(mesh.uniform("u_texture"), 0);
    draw_meshes(engine, vp, frustum);
    draw_shadows(engine, vp, frustum);
    glBindVertexArray(0);
}

void GlRenderer::Impl::draw_meshes(Engine& engine, const Mat4& vp, const Frustum& frustum) {
    (void)vp;
    items.clear();
    for (MeshRenderer* r : engine.find_objects_of_type<MeshRenderer>()) {
        if (!r->is_active_and_enabled() || !r->mesh) continue;
        ++stats.objects;
        const Transform& t = r->transform();
        Mat4 model = Mat4::trs(t.position(), t.rotation(), t.lossy_scale());
        Aabb box = Aabb{r->mesh->bounds_min, r->mesh->bounds_max}.transformed(model);
        if (!frustum.intersects(box)) {
            ++stats.culled;
            continue;
        }
        const Material* m = r->material ? r->material.get() : &fallback;
        items.push_back({m, r->mesh.get(), &r->mesh, m->color.a < 1, model});
    }
    // Opaque first, then see-through; within each, one run per material and mesh.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.material != b.material) return a.material < b.material;
        return a.mesh < b.mesh;
    });
    instances.resize(items.size() * 16);
    for (std::size_t i = 0; i < items.size(); ++i)
        std::memcpy(&instances[i * 16], items[i].model.m.data(), sizeof(Mat4));
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(),
                 GL_STREAM_DRAW);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Outward faces wind clockwise on screen in this left-handed space.
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0);
    const Material* bound = nullptr;
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i;
        while (j < items.size() && items[j].material == items[i].material && items[j].mesh == items[i].mesh) ++j;
        const Material* m = items[i].material;
        if (m != bound) {
            bound = m;
            if (items[i].transparent) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            glUniform4f(mesh.uniform("u_color"), m->color.r, m->color.g, m->color.b, m->color.a);
            GLuint tex = resources->texture(m->texture);
            glUniform1i(mesh.uniform("u_textured"), tex ? 1 : 0);
            glUniform1i(mesh.uniform("u_unlit"), m->unlit ? 1 : 0);
            glBindTexture(GL_TEXTURE_2D, tex);
        }
        if (const GlResources::GpuMesh* g = resources->mesh(*items[i].mesh_ptr)) {
            glBindVertexArray(g->vao);
            glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
            point_instances(i);
            glDrawElementsInstanced(GL_TRIANGLES, g->index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
            ++stats.batches;
            ++stats.draw_calls;
        }
        i = j;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::draw_shadows(Engine& engine, const Mat4& vp, const Frustum& frustum) {
    std::vector<float> opacity;
    instances.clear();
    for (BlobShadow* b : engine.find_objects_of_type<BlobShadow>()) {
        if (!b->is_active_and_enabled() || b->radius <= 0 || b->opacity <= 0) continue;
        Vec3 p = b->transform().position();
        float d = 2 * b->radius;
        Mat4 model = Mat4::trs({p.x, b->ground_height + 0.02f, p.z}, Quat::identity(), {d, 1, d});
        if (!frustum.intersects(Aabb{{-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}}.transformed(model))) continue;
        instances.insert(instances.end(), model.m.begin(), model.m.end());
        opacity.push_back(std::min(b->opacity, 1.0f));
    }
    if (opacity.empty()) return;
    const GlResources::GpuMesh* g = resources->mesh(meshes::plane());
    if (!g) return;
    shadow.use();
    glUniformMatrix4fv(shadow.uniform("u_view_proj"), 1, GL_FALSE, vp.m.data());
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glBindVertexArray(g->vao);
    // One draw per distinct opacity; shadows of one scene nearly always share it.
    for (std::size_t i = 0; i < opacity.size();) {
        std::size_t j = i;
        while (j < opacity.size() && opacity[j] == opacity[i]) ++j;
        glUniform1f(shadow.uniform("u_opacity"), opacity[i]);
        point_instances(i);
        glDrawElementsInstanced(GL_TRIANGLES, g->index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
        ++stats.draw_calls;
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

Texture GlRenderer::capture() {
    Impl& s = *impl_;
    Texture t;
    if (!s.drawn) return t;
    t.width = s.fb_w;
    t.height = s.fb_h;
    t.rgba.resize(static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run from the bottom; images here run from the top.
    const std::size_t row = static_cast<std::size_t>(t.width) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < t.height / 2; ++y) {
        auto* a = &t.rgba[static_cast<std::size_t>(y) * row];
        auto* b = &t.rgba[static_cast<std::size_t>(t.height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (std::size_t i = 3; i < t.rgba.size(); i += 4) t.rgba[i] = 255;
    t.version = 1;
    return t;
}

bool GlRenderer::write_png(const std::string& path) {
    Texture t = capture();
    if (!t.valid()) {
        log_error("screenshot: nothing has been drawn yet; {} is not written", path);
        return false;
    }
    return pc::write_png(path, t);
}

} // namespace pc
