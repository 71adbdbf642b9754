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
#include "platform/occlusion_buffer.hpp"
#include "platform/render_quality.hpp"
#include "platform/render_settings.hpp"
#include "platform/scene.hpp"
#include "platform/screen.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace pc {
namespace {

// Light is worked out per vertex: faces of the city's boxes are flat, so this matches
// per-pixel shading there and keeps the per-pixel work, which dominates on a software
// rasteriser, small. Fog stays per pixel, as a large ground plane's corners are far away.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 a_model;
layout(location = 7) in vec4 a_color;
uniform mat4 u_view_proj;
uniform int u_unlit;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform vec3 u_forward;
out vec4 v_shade;   // lit colour and alpha
out float v_depth;  // along the view: affine in position, so it interpolates exactly
out vec2 v_uv;
void main() {
    vec4 w = a_model * vec4(a_pos, 1.0);
    // Placements are rotation times scale, so the inverse transpose scales by 1 / scale^2.
    mat3 m = mat3(a_model);
    vec3 n = normalize(m * (a_normal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]))));
    vec3 light = u_unlit != 0 ? vec3(1.0) : u_ambient + u_sun_color * max(dot(n, u_sun_dir), 0.0);
    v_shade = vec4(a_color.rgb * light, a_color.a);
    v_depth = dot(w.xyz - u_eye, u_forward);
    v_uv = a_uv;
    gl_Position = u_view_proj * w;
}
)";

// Compiled twice, with and without a texture: a software rasteriser runs both sides of a
// branch, so an untextured surface would pay for sampling.
const char* kMeshFragmentUntextured = "#version 330 core\n#define TEXTURED 0\n";
const char* kMeshFragmentTextured = "#version 330 core\n#define TEXTURED 1\n";
const char* kMeshFragment = R"(
in vec4 v_shade;
in float v_depth;
in vec2 v_uv;
uniform vec2 u_fog_range;
uniform sampler2D u_texture;
uniform vec3 u_fog_color;
out vec4 o_color;
void main() {
    vec4 base = v_shade;
#if TEXTURED
    base *= texture(u_texture, v_uv);
#endif
    o_color = vec4(mix(base.rgb, u_fog_color, smoothstep(u_fog_range.x, u_fog_range.y, v_depth)), base.a);
}
)";

// The part of the screen above the horizon, on the far plane; the view ray is linear across
// the screen, so it is found per vertex and only normalised per pixel.
const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
uniform vec3 u_forward;
uniform vec3 u_right;
uniform vec3 u_up;
out vec3 v_dir;
void main() {
    v_dir = u_forward + a_pos.x * u_right + a_pos.y * u_up;
    gl_Position = vec4(a_pos, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 v_dir;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
out vec4 o_color;
void main() {
    vec3 dir = normalize(v_dir);
    vec3 c = mix(u_horizon, u_top, smoothstep(0.0, 0.35, dir.y));
    // The sun's disc: the cosine to the power 800 (32 + 3 * 256) by squaring, as pow costs a
    // logarithm and an exponential per pixel on a software rasteriser.
    float s = max(dot(dir, u_sun_dir), 0.0);
    float s32 = s * s;
    s32 *= s32;
    s32 *= s32;
    s32 *= s32;
    s32 *= s32;
    float s256 = s32 * s32;
    s256 *= s256;
    s256 *= s256;
    c += u_sun_color * (s32 * s256 * s256 * s256);
    o_color = vec4(c, 1.0);
}
)";

// One triangle over the whole screen, its corners made from the vertex number.
const char* kUpscaleVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kUpscaleFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_scene;
out vec4 o_color;
void main() { o_color = vec4(texture(u_scene, v_uv).rgb, 1.0); }
)";

const char* kShadowFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_shade;
out vec4 o_color;
void main() {
    float r = length(v_uv * 2.0 - 1.0);
    o_color = vec4(0.0, 0.0, 0.0, v_shade.a * (1.0 - smoothstep(0.35, 1.0, r)));
}
)";

// Per-instance data: the placement and the material's colour, so that materials that differ
// only in colour share one draw and the whole batch can go front to back.
struct Instance {
    Mat4 model;
    Color color;
};

// A vertex of small meshes merged on the CPU into one draw, already in world space.
struct MergedVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color;
};

// Meshes up to this size are merged rather than instanced: a software rasteriser pays a
// fixed cost per instance that dwarfs drawing a box's twelve triangles.
constexpr std::size_t kMergeVertexLimit = 256;

// Meshes up to this many triangles also hide what stands behind them; bigger ones cost more
// to draw into the occlusion buffer than they would save.
constexpr std::size_t kOccluderIndexLimit = 3 * 64;

// Whether this renderer reads a mesh on the CPU after its upload (merged draws, occlusion);
// an upload-only mesh that it does not is left in the GPU copy alone.
bool read_after_upload(const Mesh& m) {
    return m.vertices.size() <= kMergeVertexLimit || m.indices.size() <= kOccluderIndexLimit;
}

// Occlusion cells are about this many pixels across: large enough to fill the buffer in a
// fraction of a millisecond, small enough for a street's gaps to show what lies beyond.
constexpr int kOcclusionCellPixels = 4;
constexpr int kOcclusionMaxWidth = 400;

struct DrawItem {
    const Material* material;
    const Mesh* mesh;
    const MeshPtr* mesh_ptr;
    const Texture* texture;
    bool transparent;
    bool unlit;
    float distance;  // from the eye to the far side of its bounds
    float nearest;   // from the eye to the near side of its bounds (negative when inside)
    Aabb bounds;
    Instance instance;

    // Items that can share one instanced draw.
    [[nodiscard]] bool same_batch(const DrawItem& o) const {
        return transparent == o.transparent && texture == o.texture && unlit == o.unlit && mesh == o.mesh;
    }
};

void set_color3(GLint loc, Color c, float k = 1) { glUniform3f(loc, c.r * k, c.g * k, c.b * k); }

}  // namespace

struct GlRenderer::Impl {
    GLuint instance_vbo = 0, sky_vao = 0, sky_vbo = 0, merged_vao = 0, merged_vbo = 0, merged_ibo = 0;
    std::vector<MergedVertex> merged_vertices;
    std::vector<std::uint32_t> merged_indices;
    int fb_w = 0, fb_h = 0;
    Engine* last_engine = nullptr;  // what the last frame showed, drawn again for a capture
    std::unique_ptr<GlResources> resources;
    std::unique_ptr<GlUiPass> ui;
    GlProgram mesh, mesh_textured, sky, shadow, upscale;
    const UiEventSystem* ui_events = nullptr;
    Material fallback{"Default", {0.7f, 0.7f, 0.7f, 1}, nullptr, false};
    RenderStats stats;
    std::vector<DrawItem> items;
    std::vector<Instance> instances;
    std::vector<DrawItem> reordered;
    OcclusionBuffer occlusion;
    std::uint64_t frames = 0;
    RenderQuality quality;  // this frame's
    DynamicResolution dynamic;
    GLuint scene_fbo = 0, scene_color = 0, scene_depth = 0, empty_vao = 0;
    int scene_w = 0, scene_h = 0;

    ~Impl() {
        free_scene_target();
        if (empty_vao) glDeleteVertexArrays(1, &empty_vao);
        ui.reset();
        resources.reset();
        if (instance_vbo) glDeleteBuffers(1, &instance_vbo);
        if (sky_vao) glDeleteVertexArrays(1, &sky_vao);
        if (sky_vbo) glDeleteBuffers(1, &sky_vbo);
        if (merged_vao) glDeleteVertexArrays(1, &merged_vao);
        if (merged_vbo) glDeleteBuffers(1, &merged_vbo);
        if (merged_ibo) glDeleteBuffers(1, &merged_ibo);
    }

    // Points the instance attributes of the bound VAO at `first` matrices into the buffer.
    static void point_instances(std::size_t first) {
        for (GLuint i = 0; i < 5; ++i)
            glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(first * sizeof(Instance) + i * 4 * sizeof(float)));
    }
    void upload_instances() {
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
    }

    struct SceneParts {
        std::vector<MeshRenderer*> renderers;
        std::vector<BlobShadow*> shadows;
        Camera* camera = nullptr;
        Light* sun = nullptr;
        RenderSettings* settings = nullptr;
    };
    SceneParts parts;
    Camera* main_camera = nullptr;
    bool collecting_live = true;  // else what a scene not yet live will show
    const Scene* prepared = nullptr;
    bool prepare_done = false;
    // While a scene not yet live is readied: the pipeline states it has drawn so far, and how
    // many new ones this frame may still draw (negative in a live frame: no limit).
    std::vector<std::uint32_t> warmed;
    int new_states_left = -1;
    bool held_back = false;  // a state was left for a later frame
    [[nodiscard]] bool admit(std::uint32_t state);

    void draw_frame(Engine& engine, int w, int h);
    bool scene_target(int w, int h);
    void free_scene_target();
    void pace();
    void collect(std::initializer_list<const Scene*> scenes, bool live);
    void collect(GameObject& o);
    void prepare(Engine& engine, const Scene& next, int w, int h);
    void draw_scene(int w, int h);
    void clear(GLbitfield buffers) const;
    void prepare_items(Vec3 eye, const Frustum& frustum);
    void drop_occluded(const Mat4& vp);
    void sort_items();
    void order_batches();
    void init_merged();
    void draw_merged(std::size_t begin, std::size_t end);
    void draw_items(std::size_t begin, std::size_t end);
    void draw_shadows(const Mat4& vp, const Frustum& frustum);
    struct ViewRays {
        Vec3 fwd, right, up;
    };
    [[nodiscard]] ViewRays view_rays(int w, int h) const;
    [[nodiscard]] bool sky_covers_screen(int w, int h) const;
    void draw_sky(int w, int h, Color top, Color horizon, Vec3 sun_dir, Color sun_color, float sun_k);
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

std::string GlRenderer::beside_executable(const std::string& relative) {
    std::string base;
    if (char* p = SDL_GetBasePath()) {
        base = p;
        SDL_free(p);
    }
    return base + relative;
}

std::unique_ptr<GlRenderer> GlRenderer::create(const RendererOptions& options, std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed";
        return nullptr;
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    Impl& s = *r->impl_;
    glGenBuffers(1, &s.instance_vbo);
    s.resources = std::make_unique<GlResources>(s.instance_vbo, read_after_upload);
    // First, so that the font bakes on its worker while the shaders compile.
    auto or_beside = [](const std::string& given, const char* relative) {
        return given.empty() ? beside_executable(relative) : given;
    };
    s.ui = std::make_unique<GlUiPass>(
        *s.resources, UiFiles{or_beside(options.font_path, "assets/fonts/DejaVuSans.ttf"),
                              or_beside(options.display_font_path, "assets/fonts/display.otf"),
                              or_beside(options.icon_folder, "assets/icons")});
    const std::string untextured = std::string(kMeshFragmentUntextured) + kMeshFragment;
    const std::string textured = std::string(kMeshFragmentTextured) + kMeshFragment;
    if (!s.mesh.build(kMeshVertex, untextured.c_str(), error) ||
        !s.mesh_textured.build(kMeshVertex, textured.c_str(), error) ||
        !s.sky.build(kSkyVertex, kSkyFragment, error) ||
        !s.shadow.build(kMeshVertex, kShadowFragment, error) ||
        !s.upscale.build(kUpscaleVertex, kUpscaleFragment, error) || !s.ui->init(error)) {
        error = "shader: " + error;
        return nullptr;
    }
    // Every program is built by now. The driver keeps its compiler's built-in function library
    // (about 6 MiB on Mesa) until told it may go; a later build would only make it again.
    glReleaseShaderCompiler();
    glGenVertexArrays(1, &s.empty_vao);
    glGenVertexArrays(1, &s.sky_vao);
    glGenBuffers(1, &s.sky_vbo);
    glBindVertexArray(s.sky_vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.sky_vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
    glBindVertexArray(0);
    s.init_merged();
    log_info("renderer: {} ({})", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
             reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return r;
}

void GlRenderer::set_ui_events(const UiEventSystem* ui) { impl_->ui_events = ui; }
const RenderStats& GlRenderer::stats() const { return impl_->stats; }
void GlRenderer::finish() { glFinish(); }

void GlRenderer::render(Engine& engine) {
    const Screen* screen = engine.service<Screen>();
    int w = screen ? screen->width : 1280, h = screen ? screen->height : 720;
    if (const Scene* next = engine.scenes().built_scene())
        impl_->prepare(engine, *next, std::max(w, 1), std::max(h, 1));
    else
        impl_->prepared = nullptr;
    draw(engine, w, h);
}

bool GlRenderer::ready_to_show(const Scene& next) const {
    return impl_->prepared == &next && impl_->prepare_done;
}

namespace {

// What the driver compiles a shader variant for: the program, blending, and the vertex
// layout (merged on the CPU, or instanced with its index size); the sky, the shadows and the
// UI have one each.
constexpr std::uint32_t kTextured = 1, kBlended = 2, kMerged = 4, kShortIndices = 8;
constexpr std::uint32_t kSkyState = 16, kShadowState = 17, kUiState = 18;

// Each new state costs the software rasteriser a compile of a few milliseconds on the frame
// that first draws with it: a handful a frame keeps those frames short.
constexpr int kNewStatesPerFrame = 4;

}  // namespace

// A scene built behind the loading screen is drawn before it goes live into a single pixel
// that the frame then paints over, so that its first frame costs no more than any: its
// meshes and textures go up and the driver compiles the shader variants it needs. It is
// drawn with what it keeps hidden to show as it starts (GameObject::ready_while_hidden), a
// few new pipeline states a frame; the scene goes live once every state has been drawn
// (ready_to_show).
void GlRenderer::Impl::prepare(Engine& engine, const Scene& next, int w, int h) {
    // The frame that finished building it has had its share of work: readying starts a frame later.
    if (prepared != &next) {
        prepared = &next;
        prepare_done = false;
        warmed.clear();
        return;
    }
    if (prepare_done) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    collect({&engine.persistent_scene(), &next}, false);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    new_states_left = kNewStatesPerFrame;
    held_back = false;
    draw_scene(w, h);
    if (admit(kUiState)) ui->warm(w, h);
    prepare_done = !held_back;
    new_states_left = -1;
    glDisable(GL_SCISSOR_TEST);
}

bool GlRenderer::Impl::admit(std::uint32_t state) {
    if (new_states_left < 0 || std::find(warmed.begin(), warmed.end(), state) != warmed.end()) return true;
    if (new_states_left == 0) {
        held_back = true;
        return false;
    }
    --new_states_left;
    warmed.push_back(state);
    return true;
}

void GlRenderer::draw(Engine& engine, int w, int h) {
    Impl& s = *impl_;
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    s.draw_frame(engine, std::max(w, 1), std::max(h, 1));
    s.last_engine = &engine;
    if (++s.frames % 600 == 0) s.resources->collect();
    auto t1 = Clock::now();
    if (present) present();
    auto t2 = Clock::now();
    s.pace();
    // The renderer's own work: building the frame, and waiting for the rasteriser to draw
    // it; a swap that waits for the display is left out.
    const RenderQuality* q = engine.service<RenderQuality>();
    if (q && q->dynamic_resolution)
        s.dynamic.frame(std::chrono::duration<double>((t1 - t0) + (Clock::now() - t2)).count(),
                        q->resolution_scale);
}

// A colour and depth target for the 3D view at a lowered size, made again when it changes.
bool GlRenderer::Impl::scene_target(int w, int h) {
    if (scene_fbo && scene_w == w && scene_h == h) return true;
    free_scene_target();
    glGenFramebuffers(1, &scene_fbo);
    glGenTextures(1, &scene_color);
    glGenRenderbuffers(1, &scene_depth);
    glBindTexture(GL_TEXTURE_2D, scene_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene_depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        log_warning("renderer: no {}x{} target for the 3D view; drawn at full size", w, h);
        free_scene_target();
        return false;
    }
    scene_w = w;
    scene_h = h;
    return true;
}

void GlRenderer::Impl::free_scene_target() {
    if (scene_fbo) glDeleteFramebuffers(1, &scene_fbo);
    if (scene_color) glDeleteTextures(1, &scene_color);
    if (scene_depth) glDeleteRenderbuffers(1, &scene_depth);
    scene_fbo = scene_color = scene_depth = 0;
    scene_w = scene_h = 0;
}

// Nothing but a window's swap holds the game back from queueing frames faster than the
// driver draws them: an off-screen context's never does, and frames then pile up inside the
// driver, seconds of them and a gigabyte of commands. Each frame is drawn before the next
// begins, as behind a window's swap. Binning the next frame while the rasteriser still drew
// the last one kept two frames of commands alive (8 MiB riding); on two cores, where the game
// and the rasteriser take turns on the same cores, it also made the frames slower.
void GlRenderer::Impl::pace() { glFinish(); }

// Straight into the window's back buffer: a copy through a frame buffer of our own costs a
// full-screen pass on a software rasteriser, and a capture can draw the frame again instead.
void GlRenderer::Impl::draw_frame(Engine& engine, int w, int h) {
    stats = {};
    fb_w = w;
    fb_h = h;
    const RenderQuality* q = engine.service<RenderQuality>();
    quality = q ? *q : RenderQuality{};
    float scale = quality.dynamic_resolution && q ? dynamic.scale() : quality.resolution_scale;
    scale = std::clamp(scale, DynamicResolution::kMinScale, 1.0f);
    int sw = std::max(static_cast<int>(std::lround(static_cast<float>(w) * scale)), 1);
    int sh = std::max(static_cast<int>(std::lround(static_cast<float>(h) * scale)), 1);
    collect({&engine.persistent_scene(), &engine.active_scene()}, true);
    if (sw < w && sh < h && scene_target(sw, sh)) {
        // The 3D view at a lower size, stretched over the screen; the UI at the screen's own.
        glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
        glViewport(0, 0, sw, sh);
        draw_scene(sw, sh);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        // Stretched by a textured triangle over the screen: the driver's own blit takes a slow
        // path for a scaled copy on a software rasteriser.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        upscale.use();
        glUniform1i(upscale.uniform("u_scene"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene_color);
        glBindVertexArray(empty_vao);  // the corners come from the vertex number, not a buffer
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.draw_calls;
        stats.scene_width = sw;
        stats.scene_height = sh;
    } else {
        stats.scene_width = w;
        stats.scene_height = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    if (stats.scene_width == w) draw_scene(w, h);
    stats.draw_calls += ui->draw(engine, w, h, ui_events);
    stats.ui_quads = ui->last_quad_count();
    stats.uploads = resources->take_uploads();
}

// One walk over the live objects finds every part the frame needs; the renderer's component
// types are final, so an exact type check is enough.
void GlRenderer::Impl::collect(std::initializer_list<const Scene*> scenes, bool live) {
    parts.renderers.clear();
    parts.shadows.clear();
    parts.camera = nullptr;
    parts.sun = nullptr;
    parts.settings = nullptr;
    main_camera = nullptr;
    collecting_live = live;
    for (const Scene* scene : scenes)
        for (auto& root : scene->roots())
            if (root->active_self() || (!live && root->ready_while_hidden())) collect(*root);
    if (main_camera) parts.camera = main_camera;
}

void GlRenderer::Impl::collect(GameObject& o) {
    for (const auto& c : o.components()) {
        if (collecting_live ? !c->is_active_and_enabled() : !c->enabled()) continue;
        const std::type_info& t = typeid(*c);
        if (t == typeid(MeshRenderer))
            parts.renderers.push_back(static_cast<MeshRenderer*>(c.get()));
        else if (t == typeid(BlobShadow))
            parts.shadows.push_back(static_cast<BlobShadow*>(c.get()));
        else if (t == typeid(Camera)) {
            // The main camera is the one tagged so; any other active camera stands in.
            auto* cam = static_cast<Camera*>(c.get());
            if (!main_camera && o.compare_tag("MainCamera")) main_camera = cam;
            if (!parts.camera) parts.camera = cam;
        } else if (t == typeid(Light) && !parts.sun)
            parts.sun = static_cast<Light*>(c.get());
        else if (t == typeid(RenderSettings) && !parts.settings)
            parts.settings = static_cast<RenderSettings*>(c.get());
    }
    for (std::size_t i = 0; i < o.child_count(); ++i)
        if (GameObject* ch = o.child(i);
            ch && (ch->active_self() || (!collecting_live && ch->ready_while_hidden())))
            collect(*ch);
}

void GlRenderer::Impl::draw_scene(int w, int h) {
    Camera* cam = parts.camera;
    RenderSettings* env = parts.settings;
    Color top = env ? env->sky_top : cam ? cam->background : RenderSettings{}.sky_top;
    glDepthMask(GL_TRUE);
    if (!cam) {
        glClearColor(top.r, top.g, top.b, 1);
        clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    Light* sun = parts.sun;
    Vec3 sun_dir = sun ? -sun->transform().forward() : Vec3{0.4f, 0.8f, -0.3f}.normalized();
    Color sun_color = sun ? sun->color : Light{}.color;
    float sun_k = sun ? sun->intensity : 1.0f;
    Color horizon =
        env ? env->sky_horizon
            : Color{top.r + (1 - top.r) * 0.45f, top.g + (1 - top.g) * 0.45f, top.b + (1 - top.b) * 0.45f, 1};
    Color ambient = env ? env->ambient : RenderSettings{}.ambient;
    Color fog = env ? env->fog_color : horizon;
    bool fog_on = !env || env->fog;
    // The quality's draw distance brings the far plane, and the fog with it, nearer.
    const float far_clip = std::max(cam->far_clip * quality.draw_distance, cam->near_clip * 2);
    float fog_start = (env ? env->fog_start : RenderSettings{}.fog_start) * far_clip;
    // Below the horizon the sky is all horizon colour (the sun has set there): the clear paints
    // it, and only the part above is shaded.
    glClearColor(horizon.r, horizon.g, horizon.b, 1);
    clear(sky_covers_screen(w, h) ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Vec3 eye = cam->transform().position();
    Mat4 proj = Mat4::perspective(cam->field_of_view, static_cast<float>(w) / static_cast<float>(h),
                                  cam->near_clip, far_clip);
    Mat4 vp = proj * Mat4::view(eye, cam->transform().rotation());
    Frustum frustum = Frustum::from_view_projection(vp);

    for (const GlProgram* p : {&mesh, &mesh_textured}) {
        p->use();
        glUniformMatrix4fv(p->uniform("u_view_proj"), 1, GL_FALSE, vp.m.data());
        glUniform3f(p->uniform("u_sun_dir"), sun_dir.x, sun_dir.y, sun_dir.z);
        set_color3(p->uniform("u_sun_color"), sun_color, sun_k);
        set_color3(p->uniform("u_ambient"), ambient);
        glUniform3f(p->uniform("u_eye"), eye.x, eye.y, eye.z);
        Vec3 f = cam->transform().forward();
        glUniform3f(p->uniform("u_forward"), f.x, f.y, f.z);
        set_color3(p->uniform("u_fog_color"), fog);
        glUniform2f(p->uniform("u_fog_range"), fog_on ? fog_start : 1e30f, fog_on ? far_clip : 2e30f);
        glUniform1i(p->uniform("u_texture"), 0);
    }
    prepare_items(eye, frustum);
    if (cam->occlusion_culling) drop_occluded(vp);
    sort_items();
    auto opaque = static_cast<std::size_t>(
        std::find_if(items.begin(), items.end(), [](const DrawItem& d) { return d.transparent; }) -
        items.begin());
    draw_items(0, opaque);

    draw_sky(w, h, top, horizon, sun_dir, sun_color, sun_k);
    if (opaque < items.size()) draw_items(opaque, items.size());
    if (quality.shadows) draw_shadows(vp, frustum);
    glBindVertexArray(0);
}

// Nothing a scene not yet live draws is seen, and inside the scissor that keeps it to one pixel
// a clear is a draw of its own for the driver, with shaders that no frame uses: it is left out.
void GlRenderer::Impl::clear(GLbitfield buffers) const {
    if (collecting_live) glClear(buffers);
}

// Looking up, the sky covers the whole screen and paints every pixel the surfaces leave: the
// colour clear would only be painted over. (Below the horizon the clear is the cheapest paint
// on a software rasteriser, cheaper than drawing the horizon colour there.)
bool GlRenderer::Impl::sky_covers_screen(int w, int h) const {
    ViewRays v = view_rays(w, h);
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            if (v.fwd.y + x * v.right.y + y * v.up.y <= 0) return false;
    return true;
}

// The view ray through screen point p is fwd + p.x right + p.y up.
GlRenderer::Impl::ViewRays GlRenderer::Impl::view_rays(int w, int h) const {
    const Camera& cam = *parts.camera;
    float ty = std::tan(cam.field_of_view * kDeg2Rad * 0.5f),
          tx = ty * static_cast<float>(w) / static_cast<float>(h);
    Quat rot = cam.transform().rotation();
    return {rot * Vec3::forward(), rot * Vec3::right() * tx, rot * Vec3::up() * ty};
}

// After the opaque surfaces, so that the depth test keeps it off the pixels they cover.
void GlRenderer::Impl::draw_sky(int w, int h, Color top, Color horizon, Vec3 sun_dir, Color sun_color,
                                float sun_k) {
    auto [fwd, right, up] = view_rays(w, h);
    // The ray through screen point p rises where fwd.y + p.x right.y + p.y up.y > 0: the screen
    // square cut along that line.
    auto rise = [&](Vec2 p) { return fwd.y + p.x * right.y + p.y * up.y; };
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::array<Vec2, 6> above{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        Vec2 a = corners[i], b = corners[(i + 1) % 4];
        float ra = rise(a), rb = rise(b);
        if (ra > 0) above[n++] = a;
        if ((ra > 0) != (rb > 0)) above[n++] = a + (b - a) * (ra / (ra - rb));
    }
    if (n < 3 || !admit(kSkyState)) return;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // the fan winds the other way from the meshes' outward faces
    sky.use();
    glUniform3f(sky.uniform("u_forward"), fwd.x, fwd.y, fwd.z);
    glUniform3f(sky.uniform("u_right"), right.x, right.y, right.z);
    glUniform3f(sky.uniform("u_up"), up.x, up.y, up.z);
    set_color3(sky.uniform("u_top"), top);
    set_color3(sky.uniform("u_horizon"), horizon);
    glUniform3f(sky.uniform("u_sun_dir"), sun_dir.x, sun_dir.y, sun_dir.z);
    set_color3(sky.uniform("u_sun_color"), sun_color, sun_k);
    glBindVertexArray(sky_vao);
    glBindBuffer(GL_ARRAY_BUFFER, sky_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(Vec2)), above.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(n));
    glDepthMask(GL_TRUE);
    ++stats.draw_calls;
}

void GlRenderer::Impl::prepare_items(Vec3 eye, const Frustum& frustum) {
    items.clear();
    for (MeshRenderer* r : parts.renderers) {
        if (!r->mesh) continue;
        ++stats.objects;
        const Transform& t = r->transform();
        Mat4 model = Mat4::trs(t.position(), t.rotation(), t.lossy_scale());
        Aabb box = Aabb{r->mesh->bounds_min, r->mesh->bounds_max}.transformed(model);
        if (!frustum.intersects(box)) {
            ++stats.culled;
            continue;
        }
        const Material* m = r->material ? r->material.get() : &fallback;
        const Texture* tex = m->texture && m->texture->valid() ? m->texture.get() : nullptr;
        float centre = distance(box.center(), eye), radius = box.extents().length();
        items.push_back({m,
                         r->mesh.get(),
                         &r->mesh,
                         tex,
                         m->color.a < 1,
                         m->unlit,
                         centre + radius,
                         centre - radius,
                         box,
                         {model, m->color}});
    }
}

// Near to far, each object is tested against what stands in front of it and, when opaque
// and simple, drawn into the buffer for those behind.
void GlRenderer::Impl::drop_occluded(const Mat4& vp) {
    std::sort(items.begin(), items.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.nearest < b.nearest; });
    int w = std::min(std::max(fb_w / kOcclusionCellPixels, 1), kOcclusionMaxWidth);
    int h = std::max(static_cast<int>(static_cast<long long>(w) * fb_h / std::max(fb_w, 1)), 1);
    occlusion.begin(vp, w, h);
    std::size_t kept = 0;
    for (DrawItem& d : items) {
        if (!occlusion.visible(d.bounds)) {
            ++stats.occluded;
            continue;
        }
        if (!d.transparent && !d.mesh->indices.empty() && d.mesh->indices.size() <= kOccluderIndexLimit)
            occlusion.add_occluder(*d.mesh, d.instance.model);
        items[kept++] = d;
    }
    items.resize(kept);
}

void GlRenderer::Impl::sort_items() {
    // Opaque first, batched by texture, lighting and mesh, each batch near to far so that the
    // depth test rejects hidden pixels early; then see-through ones far to near, for blending.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.transparent) return a.distance > b.distance;
        if (a.texture != b.texture) return std::less<>{}(a.texture, b.texture);
        if (a.unlit != b.unlit) return a.unlit < b.unlit;
        if (a.mesh != b.mesh) return std::less<>{}(a.mesh, b.mesh);
        return a.distance < b.distance;
    });
    order_batches();
    instances.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) instances[i] = items[i].instance;
    upload_instances();
}

// Opaque batches go in the order of their nearest far side, so a ground plane that stretches
// to the horizon comes after the buildings standing on it and is shaded only where it shows.
void GlRenderer::Impl::order_batches() {
    struct Range {
        std::size_t begin, end;
    };
    std::vector<Range> ranges;
    std::size_t i = 0;
    while (i < items.size() && !items[i].transparent) {
        std::size_t j = i;
        while (j < items.size() && items[j].same_batch(items[i])) ++j;
        ranges.push_back({i, j});
        i = j;
    }
    if (ranges.size() < 2) return;
    std::stable_sort(ranges.begin(), ranges.end(), [&](const Range& a, const Range& b) {
        return items[a.begin].distance < items[b.begin].distance;
    });
    reordered.clear();
    for (const Range& r : ranges)
        reordered.insert(reordered.end(), items.begin() + static_cast<std::ptrdiff_t>(r.begin),
                         items.begin() + static_cast<std::ptrdiff_t>(r.end));
    reordered.insert(reordered.end(), items.begin() + static_cast<std::ptrdiff_t>(i), items.end());
    items.swap(reordered);
}

void GlRenderer::Impl::init_merged() {
    glGenVertexArrays(1, &merged_vao);
    glGenBuffers(1, &merged_vbo);
    glGenBuffers(1, &merged_ibo);
    glBindVertexArray(merged_vao);
    glBindBuffer(GL_ARRAY_BUFFER, merged_vbo);
    auto attrib = [](GLuint loc, GLint n, std::size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(MergedVertex),
                              reinterpret_cast<void*>(offset));
    };
    attrib(0, 3, offsetof(MergedVertex, position));
    attrib(1, 3, offsetof(MergedVertex, normal));
    attrib(2, 2, offsetof(MergedVertex, uv));
    attrib(7, 4, offsetof(MergedVertex, color));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, merged_ibo);
    glBindVertexArray(0);
}

// The batch's meshes placed in world space on the CPU and drawn at once; the placement
// attributes are left off, so the shader reads the identity for them.
void GlRenderer::Impl::draw_merged(std::size_t begin, std::size_t end) {
    const Mesh& m = *items[begin].mesh;
    merged_vertices.resize((end - begin) * m.vertices.size());
    merged_indices.resize((end - begin) * m.indices.size());
    MergedVertex* out = merged_vertices.data();
    std::uint32_t* idx = merged_indices.data();
    for (std::size_t k = begin; k < end; ++k) {
        const Mat4& t = items[k].instance.model;
        Vec3 c0{t.at(0, 0), t.at(1, 0), t.at(2, 0)}, c1{t.at(0, 1), t.at(1, 1), t.at(2, 1)},
            c2{t.at(0, 2), t.at(1, 2), t.at(2, 2)}, c3{t.at(0, 3), t.at(1, 3), t.at(2, 3)};
        // Rotation times scale: normals go through the columns divided by the squared scale.
        Vec3 inv{1 / std::max(dot(c0, c0), 1e-12f), 1 / std::max(dot(c1, c1), 1e-12f),
                 1 / std::max(dot(c2, c2), 1e-12f)};
        auto base = static_cast<std::uint32_t>(out - merged_vertices.data());
        for (const Vertex& v : m.vertices) {
            const Vec3& p = v.position;
            const Vec3& n = v.normal;
            *out++ = {c0 * p.x + c1 * p.y + c2 * p.z + c3,
                      c0 * (n.x * inv.x) + c1 * (n.y * inv.y) + c2 * (n.z * inv.z), v.uv,
                      items[k].instance.color};
        }
        for (std::uint32_t i : m.indices) *idx++ = base + i;
    }
    glBindVertexArray(merged_vao);
    glBindBuffer(GL_ARRAY_BUFFER, merged_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(merged_vertices.size() * sizeof(MergedVertex)),
                 merged_vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(merged_indices.size() * sizeof(std::uint32_t)),
                 merged_indices.data(), GL_STREAM_DRAW);
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(3 + c, identity[c]);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(merged_indices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.batches;
    ++stats.draw_calls;
}

void GlRenderer::Impl::draw_items(std::size_t begin, std::size_t end) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Outward faces wind clockwise on screen in this left-handed space.
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0);
    if (begin < end && items[begin].transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    for (std::size_t i = begin; i < end;) {
        std::size_t j = i;
        while (j < end && items[j].same_batch(items[i])) ++j;
        GLuint tex = resources->texture(items[i].material->texture);
        const bool merged =
            items[i].mesh->vertices.size() <= kMergeVertexLimit && j - i > 1 && items[i].mesh->valid();
        const GlResources::GpuMesh* g = merged ? nullptr : resources->mesh(*items[i].mesh_ptr);
        std::uint32_t state = (tex ? kTextured : 0) | (items[i].transparent ? kBlended : 0);
        if (merged) state |= kMerged;
        if (g && g->index_type == GL_UNSIGNED_SHORT) state |= kShortIndices;
        if ((!merged && !g) || !admit(state)) {
            i = j;
            continue;
        }
        const GlProgram& p = tex ? mesh_textured : mesh;
        p.use();
        glUniform1i(p.uniform("u_unlit"), items[i].unlit ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, tex);
        if (merged) {
            draw_merged(i, j);
        } else {
            glBindVertexArray(g->vao);
            glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
            point_instances(i);
            glDrawElementsInstanced(GL_TRIANGLES, g->index_count, g->index_type, nullptr,
                                    static_cast<GLsizei>(j - i));
            ++stats.batches;
            ++stats.draw_calls;
        }
        i = j;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::draw_shadows(const Mat4& vp, const Frustum& frustum) {
    instances.clear();
    for (BlobShadow* b : parts.shadows) {
        if (b->radius <= 0 || b->opacity <= 0) continue;
        Vec3 p = b->transform().position();
        float d = 2 * b->radius;
        Mat4 model = Mat4::trs({p.x, b->ground_height + 0.02f, p.z}, Quat::identity(), {d, 1, d});
        if (!frustum.intersects(Aabb{{-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}}.transformed(model))) continue;
        instances.push_back({model, {0, 0, 0, std::min(b->opacity, 1.0f)}});
    }
    if (instances.empty()) return;
    const GlResources::GpuMesh* g = resources->mesh(meshes::plane());
    if (!g || !admit(kShadowState)) return;
    shadow.use();
    glUniformMatrix4fv(shadow.uniform("u_view_proj"), 1, GL_FALSE, vp.m.data());
    upload_instances();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glBindVertexArray(g->vao);
    point_instances(0);
    glDrawElementsInstanced(GL_TRIANGLES, g->index_count, g->index_type, nullptr,
                            static_cast<GLsizei>(instances.size()));
    ++stats.draw_calls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

Texture GlRenderer::capture() {
    Impl& s = *impl_;
    Texture t;
    if (!s.last_engine) return t;
    // The presented buffer is gone after the swap: draw the same state again, unpresented.
    s.draw_frame(*s.last_engine, s.fb_w, s.fb_h);
    t.width = s.fb_w;
    t.height = s.fb_h;
    t.rgba.resize(static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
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

}  // namespace pc
