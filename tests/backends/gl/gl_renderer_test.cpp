#include "backends/gl/gl_renderer.hpp"

#include "backends/gl/gl_driver_leaks.hpp"
#include "backends/sdl/sdl_window.hpp"
#include "backends/stb/image_file.hpp"
#include "platform/blob_shadow.hpp"
#include "platform/camera.hpp"
#include "platform/light.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/render_quality.hpp"
#include "platform/render_settings.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/raw_image.hpp"
#include "platform/ui/text.hpp"
#include "support/test_world.hpp"
#include "support/ui_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <dlfcn.h>
#include <unistd.h>

// Holding the driver's libraries loaded lets the leak checker name their allocations, so
// that they are left out (kGlDriverLeaks).
extern "C" const char* __lsan_default_suppressions() { return pc::kGlDriverLeaks; }
namespace {
// RTLD_NODELETE keeps each library mapped even after the driver closes it, so its symbols can
// still be resolved when leaks are reported at exit. Results are ignored because a machine need
// not have all of these libraries.
bool keep_driver_loaded() {
    for (const char* lib : {"libEGL.so.1", "libGLdispatch.so.0", "libGL.so.1", "libGLX.so.0",
                            "libEGL_mesa.so.0", "swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    return true;
}
// Exists for its initialiser, which loads the libraries during static initialisation, before a
// test opens a window.
[[maybe_unused]] const bool kDriverKept = keep_driver_loaded();
}  // namespace

namespace pc {
namespace {

constexpr int kW = 384, kH = 216;  // the canvas is a fifth of its 1920 x 1080 layout
const Color kSkyTop{0.2f, 0.4f, 0.8f, 1};
const Color kPanel{1, 0, 1, 1};

struct Rgb {
    int r, g, b;
};

// The fixture renders on SDL's offscreen driver: Mesa's software rasteriser, no display.
class GlRendererTest : public ::testing::Test {
protected:
    // The order matters: the renderer needs the GL context that the window brings, and the engine
    // needs the window's screen size before the first frame is drawn. The fatal assertions stop
    // the setup early, so the renderer may still be null in TearDown.
    void SetUp() override {
        std::string error;
        window = SdlWindow::open(
            {.title = "test", .width = kW, .height = kH, .offscreen = true, .vsync = false}, error);
        ASSERT_TRUE(window) << error;
        renderer = GlRenderer::create({}, error);
        ASSERT_TRUE(renderer) << error;
        w.engine.set_service<Screen>(&window->screen());
        w.engine.add_system(*renderer);
        renderer->present = [this] { window->swap(); };
    }
    // The engine outlives the renderer, so the renderer has to be taken off its list of systems
    // before it is destroyed.
    void TearDown() override {
        if (renderer) w.engine.remove_system(*renderer);
    }

    // The shared view: the camera stands at height 2, eight units back, and looks along +z without
    // tilt, which puts eye level at mid-screen. Only the sky's top colour is changed, so tests may
    // take the other light and sky values from default-constructed components.
    void camera() {
        GameObject& cam = w.spawn("Camera");
        cam.set_tag("MainCamera");
        cam.add_component<Camera>().far_clip = 200;
        cam.transform().set_position({0, 2, -8});
        auto& env = w.spawn("Environment").add_component<RenderSettings>();
        env.sky_top = kSkyTop;
        w.spawn("Sun").add_component<Light>().transform().set_rotation(Quat::euler(50, 30, 0));
    }

    MeshRenderer& box(Vec3 at, const MaterialPtr& m, std::string name = "Box") {
        GameObject& g = w.spawn(std::move(name));
        g.transform().set_position(at);
        auto& r = g.add_component<MeshRenderer>();
        r.mesh = meshes::box();
        r.material = m;
        return r;
    }

    // Renders one frame, writes it as a PNG and reads the file back.
    TexturePtr shoot() {
        // The renderer is one of the engine's systems, so one step draws the frame that is saved.
        // The process id in the file name keeps test processes running side by side from
        // overwriting each other's picture.
        w.step(1);
        auto path = std::filesystem::temp_directory_path() /
                    ("pellacourt_render_" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(renderer->write_png(path.string()));
        TexturePtr t = load_image(path.string());
        std::filesystem::remove(path);
        return t;
    }

    // A pixel by its position in screen pixels, y up from the bottom left.
    static Rgb at(const Texture& t, int x, int y_up) {
        // Rows are stored from the top, four bytes a pixel, so y is flipped. With a height of 216
        // and width of 384, y_up 0 is row 215, and its first pixel starts at byte 215 * 384 * 4 =
        // 330240.
        auto i = (static_cast<std::size_t>(t.height - 1 - y_up) * static_cast<std::size_t>(t.width) +
                  static_cast<std::size_t>(x)) *
                 4;
        return {t.rgba[i], t.rgba[i + 1], t.rgba[i + 2]};
    }
    static void expect_near(Rgb got, Color want, int tolerance = 3) {
        EXPECT_NEAR(got.r, want.r * 255, tolerance);
        EXPECT_NEAR(got.g, want.g * 255, tolerance);
        EXPECT_NEAR(got.b, want.b * 255, tolerance);
    }

    // Members are destroyed in reverse order: the renderer first, while the window's context still
    // exists, then the window, and the engine last.
    test::TestWorld w;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
};

TEST_F(GlRendererTest, SceneWithObjectsAndUiShowsSkyPanelAndLitBoxWhereExpected) {
    camera();
    auto ground = make_material("Ground", {0.2f, 0.6f, 0.2f, 1});
    GameObject& g = w.spawn("Ground");
    g.transform().set_local_scale({200, 1, 200});
    auto& gr = g.add_component<MeshRenderer>();
    gr.mesh = meshes::plane();
    gr.material = ground;
    box({0, 1, 0}, make_material("Red", {0.9f, 0.1f, 0.1f, 1})).transform().set_local_scale({2, 2, 2});
    GameObject& canvas = test::ui_canvas(w);
    test::ui_image(w, canvas, "Panel", {100, 100}, {400, 200}, kPanel);
    auto& label = test::ui_element(w, canvas, "Label", {1000, 100}, {800, 200}).add_component<Text>();
    label.text = "Pellacourt";
    label.font_size = 120;
    label.color = Color::black();
    ASSERT_TRUE(window->screen().width == kW && window->screen().height == kH);

    TexturePtr img = shoot();
    ASSERT_TRUE(img && img->valid());
    ASSERT_EQ(img->width, kW);
    expect_near(at(*img, kW / 2, kH - 1), kSkyTop);
    expect_near(at(*img, 60, 40), kPanel, 1);  // (300, 200) canvas units
    // Ten pixels below the centre, because the box is centred at height 1 and the camera looks out
    // from height 2.
    Rgb box_px = at(*img, kW / 2, kH / 2 - 10);
    EXPECT_GT(box_px.r, 90);
    EXPECT_LT(box_px.g, 40);
    Rgb ground_px = at(*img, 20, 5);
    EXPECT_GT(ground_px.g, ground_px.r);
    EXPECT_GT(ground_px.g, ground_px.b);
    // Text leaves dark pixels inside its box.
    int dark = 0;
    // The label's box in pixels: 1000 to 1800 units across is 200 to 360, and 100 to 300 up is 20
    // to 60. Glyph shapes are not compared, only that enough dark pixels appear.
    for (int x = 200; x < 360; ++x)
        for (int y = 20; y < 60; ++y)
            if (at(*img, x, y).r < 60 && at(*img, x, y).g < 60) ++dark;
    EXPECT_GT(dark, 50);
    // Each colour is packed into one integer to count distinct values. A few flat areas would give
    // only a handful, so more than 20 shows that shading and smooth transitions reached the
    // picture.
    std::set<int> colours;
    for (std::size_t i = 0; i < img->rgba.size(); i += 4)
        colours.insert(img->rgba[i] << 16 | img->rgba[i + 1] << 8 | img->rgba[i + 2]);
    EXPECT_GT(colours.size(), 20u);
}

// The sky is drawn, not just cleared to: the horizon colour at eye level, the top colour above.
TEST_F(GlRendererTest, SkyRunsFromTheHorizonColourAtEyeLevelToTheTopColour) {
    camera();
    box({0, 1, 0}, make_material("Grey", {0.5f, 0.5f, 0.5f, 1}));  // meshes drawn first must not hide it
    TexturePtr img = shoot();
    ASSERT_TRUE(img);
    // The horizon colour is the default one, since camera() overrides only the top. Column 10 lies
    // well to the left of the box.
    expect_near(at(*img, 10, kH / 2), RenderSettings{}.sky_horizon, 3);
    expect_near(at(*img, 10, kH - 1), kSkyTop, 3);
}

TEST_F(GlRendererTest, LookingUpTheSkyAloneRepaintsEveryPixelWithoutAColourClear) {
    camera();
    Camera::main(w.engine)->transform().set_rotation(Quat::euler(-60, 0, 0));  // well above the horizon
    GameObject& canvas = test::ui_canvas(w);
    GameObject& cover = test::ui_image(w, canvas, "Cover", {0, 0}, {1920, 1080}, kPanel).game_object();
    w.step(2);  // both buffers hold the covered frame
    cover.set_active(false);
    w.step(1);
    Texture img = renderer->capture();
    ASSERT_TRUE(img.valid());
    for (int y = 0; y < kH; y += 4)
        for (int x = 0; x < kW; x += 4) {
            // Looks for leftovers of the magenta cover. With no colour clear, a pixel the sky
            // failed to paint would still hold it from the earlier frames.
            Rgb p = at(img, x, y);
            ASSERT_FALSE(p.r > 200 && p.g < 60 && p.b > 200) << "a stale pixel at " << x << ", " << y;
        }
    expect_near(at(img, kW / 2, kH - 1), kSkyTop, 12);
}

// Each mesh is shared by two renderers, one behind the other. Only the big upload-only sphere
// loses its CPU copy: the small box is merged on the CPU and is an occluder.
TEST_F(GlRendererTest, AnUploadOnlyMeshIsStillDrawnOnceItsCpuCopyIsDropped) {
    camera();
    auto red = make_material("Red", {0.9f, 0.1f, 0.1f, 1});
    struct Case {
        Mesh mesh;
        bool upload_only;
        bool dropped;
    };
    Case cases[] = {{meshes::make_sphere(0.9f, 16, 24), true, true},
                    {meshes::make_sphere(0.9f, 16, 24), false, false},
                    {meshes::make_box({1.5f, 1.5f, 1.5f}), true, false}};
    std::vector<std::shared_ptr<Mesh>> shared;
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_shared<Mesh>(cases[i].mesh);
        m->upload_only = cases[i].upload_only;
        for (float z : {0.0f, 6.0f}) box({2.5f * static_cast<float>(i - 1), 1, z}, red).mesh = m;
        shared.push_back(std::move(m));
    }
    auto red_pixels = [&](const Texture& img, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = x0; x < x1; ++x)
                if (Rgb p = at(img, x, y); p.r > 90 && p.g < 40) ++n;
        return n;
    };
    for (int frame = 0; frame < 3; ++frame) {
        TexturePtr img = shoot();
        ASSERT_TRUE(img);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << ", mesh " << i);
            EXPECT_GT(red_pixels(*img, i * kW / 3, (i + 1) * kW / 3), 300);
            EXPECT_EQ(shared[static_cast<std::size_t>(i)]->vertices.empty(), cases[i].dropped);
            EXPECT_EQ(shared[static_cast<std::size_t>(i)]->indices.empty(), cases[i].dropped);
        }
    }
}

// Up to 65,536 vertices a mesh goes up with 16-bit indices, past that with 32-bit ones. The big
// one is the same box behind 65,536 unused vertices far below: an index that lost its top bits
// would point among those.
TEST_F(GlRendererTest, MeshesAboveAndBelowSixteenBitIndicesAreDrawnWhole) {
    camera();
    auto red = make_material("Red", {0.9f, 0.1f, 0.1f, 1});
    auto small = std::make_shared<Mesh>(meshes::make_box({1.5f, 1.5f, 1.5f}));
    auto big = std::make_shared<Mesh>();
    big->vertices.assign(0x10000, Vertex{{0, -1000, 0}, {0, 1, 0}, {}});
    big->vertices.insert(big->vertices.end(), small->vertices.begin(), small->vertices.end());
    for (std::uint32_t i : small->indices) big->indices.push_back(i + 0x10000);
    big->compute_bounds();
    box({-2, 1, 0}, red).mesh = small;
    box({2, 1, 0}, red).mesh = big;
    TexturePtr img = shoot();
    ASSERT_TRUE(img);
    auto red_pixels = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = x0; x < x1; ++x)
                if (Rgb p = at(*img, x, y); p.r > 90 && p.g < 40) ++n;
        return n;
    };
    const int left = red_pixels(0, kW / 2), right = red_pixels(kW / 2, kW);
    EXPECT_GT(left, 300);
    EXPECT_NEAR(right, left, left / 10);
}

TEST_F(GlRendererTest, PanelGroupOpacityBlendsThePanelOverWhatIsBehind) {
    camera();
    GameObject& canvas = test::ui_canvas(w);
    GameObject& group = test::ui_element(w, canvas, "Faded", {0, 0}, {1920, 1080});
    group.add_component<CanvasGroup>().set_alpha(0.5f);
    // Reaches from 800 to 1080 units, the top edge of the screen, and is 80 pixels wide, so the
    // two samples below fall inside and outside it on the same row.
    test::ui_image(w, group, "White", {0, 800}, {400, 280}, Color::white());
    TexturePtr img = shoot();
    ASSERT_TRUE(img);
    // White at half opacity over the sky's top colour: 0.5 + 0.2 / 2 = 0.6 red, 0.7 green and 0.9
    // blue. The image itself is opaque, so the fading can come only from its group.
    Color half{0.5f + kSkyTop.r * 0.5f, 0.5f + kSkyTop.g * 0.5f, 0.5f + kSkyTop.b * 0.5f, 1};
    expect_near(at(*img, 20, kH - 5), half, 3);
    expect_near(at(*img, kW - 20, kH - 5), kSkyTop, 3);
}

TEST_F(GlRendererTest, HorizontalAndRadialFillsCoverOnlyTheirShare) {
    camera();
    GameObject& canvas = test::ui_canvas(w);
    // 1000 x 250 units -> 200 x 50 pixels at (20, 20).
    Image& bar = test::ui_image(w, canvas, "Bar", {100, 100}, {1000, 250}, kPanel);
    bar.fill_method = FillMethod::Horizontal;
    bar.set_fill_amount(0.25f);
    // 500 x 500 units -> 100 x 100 pixels at (260, 100); half a turn clockwise from the bottom
    // covers the left half.
    Image& dial = test::ui_image(w, canvas, "Dial", {1300, 500}, {500, 500}, kPanel);
    dial.fill_method = FillMethod::Radial360;
    dial.set_fill_amount(0.5f);
    TexturePtr img = shoot();
    ASSERT_TRUE(img);
    expect_near(at(*img, 30, 45), kPanel, 1);
    // The panel colour has no green, so any green here means the background shows through. A
    // quarter of 200 pixels fills the bar from 20 to 70, which puts 30 inside and 130 outside.
    EXPECT_NE(at(*img, 130, 45).g, 0);
    // The dial's centre is at x 310, so 280 samples the filled left half and 340 the empty right
    // half.
    expect_near(at(*img, 280, 150), kPanel, 1);
    EXPECT_NE(at(*img, 340, 150).g, 0);
}

// A 2 x 2 picture: a red row over a blue one.
std::shared_ptr<Texture> red_over_blue() {
    auto tex = std::make_shared<Texture>();
    tex->width = 2;
    tex->height = 2;
    tex->rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    tex->version = 1;
    return tex;
}

TEST_F(GlRendererTest, RawImageShowsItsTextureTopRowAtTheTop) {
    camera();
    GameObject& canvas = test::ui_canvas(w);
    auto tex = red_over_blue();
    auto& raw = test::ui_element(w, canvas, "Banner", {0, 0}, {1000, 1000}).add_component<RawImage>();
    raw.texture = tex;
    TexturePtr img = shoot();
    expect_near(at(*img, 100, 150), {1, 0, 0, 1}, 1);
    expect_near(at(*img, 100, 50), {0, 0, 1, 1}, 1);
    // A new version of the same texture is uploaded again.
    for (std::size_t i = 0; i < tex->rgba.size(); i += 4) tex->rgba[i + 1] = 255;
    ++tex->version;
    img = shoot();
    expect_near(at(*img, 100, 150), {1, 1, 0, 1}, 1);
}

// An upload-only texture frees its pixels once on the GPU and is still drawn, frame after frame.
TEST_F(GlRendererTest, AnUploadOnlyTextureIsStillDrawnOnceItsPixelsAreFreed) {
    camera();
    GameObject& canvas = test::ui_canvas(w);
    auto tex = red_over_blue();
    tex->upload_only = true;
    auto& raw = test::ui_element(w, canvas, "Map", {0, 0}, {1000, 1000}).add_component<RawImage>();
    raw.texture = tex;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        TexturePtr img = shoot();
        ASSERT_TRUE(img);
        expect_near(at(*img, 100, 150), {1, 0, 0, 1}, 1);
        expect_near(at(*img, 100, 50), {0, 0, 1, 1}, 1);
        EXPECT_TRUE(tex->rgba.empty());
    }
}

// A low-colour texture keeps its colours to within 16-bit steps, and is opaque whatever its
// pixels' alpha says.
TEST_F(GlRendererTest, ALowColourTextureKeepsItsColoursAndIsOpaque) {
    camera();
    GameObject& canvas = test::ui_canvas(w);
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 2;
    for (int i = 0; i < 4; ++i) tex->rgba.insert(tex->rgba.end(), {64, 128, 192, 0});
    tex->version = 1;
    tex->low_colour = true;
    auto& raw = test::ui_element(w, canvas, "Map", {0, 0}, {1000, 1000}).add_component<RawImage>();
    raw.texture = tex;
    TexturePtr img = shoot();
    ASSERT_TRUE(img);
    expect_near(at(*img, 100, 100), {64 / 255.0f, 128 / 255.0f, 192 / 255.0f, 1}, 5);
}

TEST_F(GlRendererTest, LaterSiblingsDrawOverEarlierOnes) {
    camera();
    GameObject& canvas = test::ui_canvas(w);
    Image& back = test::ui_image(w, canvas, "Back", {0, 0}, {500, 500}, {0, 1, 0, 1});
    test::ui_image(w, canvas, "Front", {0, 0}, {500, 500}, kPanel);
    TexturePtr img = shoot();
    expect_near(at(*img, 50, 50), kPanel, 1);
    // Reordering alone must change the picture, with no object created or recoloured; the next
    // frame has to pick up the new sibling order.
    back.game_object().set_as_last_sibling();
    img = shoot();
    expect_near(at(*img, 50, 50), {0, 1, 0, 1}, 1);
}

TEST_F(GlRendererTest, ObjectsOutsideTheViewAreCulledAndSharedMaterialsDrawInOneBatch) {
    camera();
    auto grey = make_material("Grey", {0.5f, 0.5f, 0.5f, 1});
    for (int i = 0; i < 10; ++i) box({static_cast<float>(i) - 5, 1, 5}, grey);
    box({0, 1, -20}, grey, "Behind");
    box({0, 1, 500}, grey, "BeyondFarClip");
    w.spawn("Shadow").add_component<BlobShadow>();
    TexturePtr img = shoot();
    const RenderStats& s = renderer->stats();
    // Ten boxes in view plus the two out of it, one behind the camera at z -8 and one beyond its
    // far clip of 200. The blob shadow counts neither as an object nor as a batch.
    EXPECT_EQ(s.objects, 12);
    EXPECT_EQ(s.culled, 2);
    EXPECT_EQ(s.batches, 1);
    // The merged batch lands where the boxes stand, lit by the ambient and the sun: the face
    // towards the camera looks down -z.
    Vec3 to_sun = -(Quat::euler(50, 30, 0) * Vec3::forward());
    float d = std::max(dot(Vec3{0, 0, -1}, to_sun), 0.0f);
    // Default-constructed components supply the colours, because camera() leaves the sun's colour
    // and the ambient at their defaults.
    Light sun;
    RenderSettings env;
    // The expected shade is the material's 0.5 times the ambient plus the sun's colour, weighted
    // by the cosine between the face and the sun and held at zero for faces turned away.
    auto lit = [&](float ambient, float sun_part) { return 0.5f * (ambient + sun_part * d); };
    expect_near(at(*img, kW / 2, 93),
                {lit(env.ambient.r, sun.color.r), lit(env.ambient.g, sun.color.g),
                 lit(env.ambient.b, sun.color.b), 1},
                3);
}

TEST_F(GlRendererTest, ObjectsHiddenBehindNearerOnesAreLeftOutWithoutChangingThePicture) {
    camera();
    auto grey = make_material("Grey", {0.5f, 0.5f, 0.5f, 1});
    box({0, 2, 0}, grey, "Wall").transform().set_local_scale({8, 6, 1});
    auto red = make_material("Red", {0.9f, 0.1f, 0.1f, 1});
    for (float x : {-1.0f, 1.0f}) box({x, 2, 5}, red, "BehindTheWall");
    box({0, 2, 20}, red, "FarBehindTheWall");
    box({6, 1, 5}, red, "BesideTheWall");
    TexturePtr culled = shoot();
    // The two boxes close behind the wall and the far one are skipped; the box at x 6 reaches past
    // the wall's edge and must still be drawn.
    EXPECT_EQ(renderer->stats().occluded, 3);
    Camera::main(w.engine)->occlusion_culling = false;
    TexturePtr full = shoot();
    EXPECT_EQ(renderer->stats().occluded, 0);
    ASSERT_TRUE(culled && full);
    // Compares every byte with no tolerance: occlusion culling may save work but must never alter
    // a pixel.
    EXPECT_EQ(culled->rgba, full->rgba);
}

TEST_F(GlRendererTest, ASceneBuiltBehindTheLoaderIsUploadedBeforeItsFirstFrameWithoutShowing) {
    auto brick = std::make_shared<Texture>();
    brick->width = brick->height = 2;
    brick->rgba.assign(16, 200);
    brick->version = 1;
    w.engine.scenes().add("Next", [brick](Scene& s) {
        GameObject& cam = s.create("Camera");
        cam.set_tag("MainCamera");
        cam.add_component<Camera>();
        cam.transform().set_position({0, 1, -6});
        GameObject& b = s.create("Box");
        b.transform().set_position({0, 1, 0});
        auto& r = b.add_component<MeshRenderer>();
        r.mesh = meshes::box();
        r.material = make_material("Brick", Color::white(), brick);
    });
    w.step(1);
    Texture before = renderer->capture();  // nothing but the sky colour of no camera
    auto load = w.engine.scenes().load_async("Next");
    load->allow_scene_activation = false;
    w.step(1);  // the frame that builds the scene
    EXPECT_EQ(renderer->stats().uploads, 0) << "readied from the next frame on";
    w.step(1);
    EXPECT_EQ(renderer->stats().uploads, 2) << "the box and its texture";
    EXPECT_EQ(before.rgba, renderer->capture().rgba) << "the scene being readied does not show";
    load->allow_scene_activation = true;
    w.step(1);
    ASSERT_EQ(w.engine.active_scene().name(), "Next");
    EXPECT_EQ(renderer->stats().objects, 1);
    EXPECT_EQ(renderer->stats().uploads, 0);
}

// A scene with more pipeline states than a frame compiles is readied over several frames and
// goes live only once all are drawn: what it shows as it starts, though hidden while built,
// is ready then; what it keeps hidden without saying so is not.
TEST_F(GlRendererTest, ASceneIsReadiedOverFramesWithWhatItShowsAsItStarts) {
    auto pattern = [](std::uint8_t v) {
        auto t = std::make_shared<Texture>();
        t->width = t->height = 2;
        t->rgba.assign(16, v);
        t->version = 1;
        return t;
    };
    w.engine.scenes().add("Next", [&](Scene& s) {
        GameObject& cam = s.create("Camera");
        cam.set_tag("MainCamera");
        cam.add_component<Camera>();
        cam.transform().set_position({0, 1, -8});
        GameObject& world = s.create("World");
        world.set_active(false);
        world.set_ready_while_hidden(true);
        auto put = [&](GameObject& parent, float x, MaterialPtr m) {
            GameObject& b = s.create("Box", &parent);
            b.transform().set_position({x, 1, 0});
            auto& r = b.add_component<MeshRenderer>();
            r.mesh = meshes::box();
            r.material = std::move(m);
        };
        // Plain, textured, see-through and see-through textured boxes, and a pair merged on
        // the CPU: with the sky and the UI, more states than one frame takes.
        put(world, -4, make_material("Plain", {0.5f, 0.5f, 0.5f, 1}));
        put(world, -2, make_material("Textured", Color::white(), pattern(90)));
        put(world, 0, make_material("Glass", {0.3f, 0.6f, 0.9f, 0.5f}));
        put(world, 2, make_material("TintedGlass", {1, 1, 1, 0.5f}, pattern(150)));
        auto pair = make_material("Pair", {0.8f, 0.2f, 0.2f, 1});
        put(world, 4, pair);
        put(world, 5, pair);
        GameObject& kept = s.create("KeptHidden");
        kept.set_active(false);
        put(kept, 0, make_material("Kept", Color::white(), pattern(210)));
    });
    w.step(1);
    const Texture before = renderer->capture();
    w.engine.scenes().load_async("Next");
    int frames = 0;
    while (w.engine.active_scene().name() != "Next" && frames < 20) {
        w.step(1);
        ++frames;
        if (w.engine.active_scene().name() != "Next") {
            EXPECT_EQ(before.rgba, renderer->capture().rgba) << "frame " << frames << " of readying";
        }
    }
    ASSERT_EQ(w.engine.active_scene().name(), "Next");
    // The frame that builds it, more than one that readies it, and the one that switches.
    EXPECT_GE(frames, 4);
    w.engine.active_scene().find("World")->set_active(true);
    w.step(1);
    EXPECT_EQ(renderer->stats().objects, 6);
    EXPECT_EQ(renderer->stats().uploads, 0) << "shown as it starts: readied before";
    w.engine.active_scene().find("KeptHidden")->set_active(true);
    w.step(1);
    EXPECT_EQ(renderer->stats().uploads, 1) << "kept hidden: its texture goes up when it shows";
}

TEST_F(GlRendererTest, AQualityLevelSetsHowFarWhetherShadowsAndAtWhatSizeTheViewIsDrawn) {
    camera();  // far clip 200
    auto grey = make_material("Grey", {0.5f, 0.5f, 0.5f, 1});
    box({0, 1, 5}, grey, "Near");
    // The box is 138 units from the camera at z -8. Half of the far clip is 100 and culls it,
    // while three quarters is 150 and keeps it.
    box({0, 1, 130}, grey, "Far");  // beyond half the far clip, inside three quarters of it
    w.spawn("Rider").add_component<BlobShadow>().transform().set_position({0, 0.5f, 3});
    using Level = RenderQuality::Level;
    // What one quality setting must produce. Low at full size draws two calls, the batch and the
    // sky; at 0.75 the upscaling makes it three, and the scene is 384 * 0.75 = 288 wide and 162
    // high.
    struct Case {
        Level level;
        float resolution_scale;
        int culled;
        int draw_calls;  // the boxes' batch, the sky, the shadows where drawn, the upscaling where scaled
        int scene_width;
    };
    for (const Case& c : {Case{Level::High, 1, 0, 3, kW}, Case{Level::Medium, 1, 0, 3, kW},
                          Case{Level::Low, 1, 1, 2, kW}, Case{Level::Low, 0.75f, 1, 3, 288}}) {
        RenderQuality q = RenderQuality::preset(c.level);
        q.resolution_scale = c.resolution_scale;
        // Switched off so that frame timing cannot change the scale the case has set.
        q.dynamic_resolution = false;
        w.engine.set_service<RenderQuality>(&q);
        w.step(1);
        const RenderStats& s = renderer->stats();
        std::string what =
            std::to_string(static_cast<int>(c.level)) + " at " + std::to_string(c.resolution_scale);
        EXPECT_EQ(s.objects, 2) << what;
        EXPECT_EQ(s.culled, c.culled) << what;
        EXPECT_EQ(s.draw_calls, c.draw_calls) << what;
        EXPECT_EQ(s.scene_width, c.scene_width) << what;
        EXPECT_EQ(s.scene_height, c.scene_width * kH / kW) << what;
        Texture shot = renderer->capture();
        EXPECT_EQ(shot.width, kW) << "the screen stays at its size";
        // The near box fills the middle of the view at every size.
        Rgb mid = at(shot, kW / 2, kH / 2 - 10);
        // Grey keeps red and blue nearly equal, while the sky's top colour has 0.2 red against 0.8
        // blue, so a gap would reveal sky where the box belongs.
        EXPECT_NEAR(mid.r, mid.b, 6) << "grey, not sky; " << what;
        // The engine holds only a pointer to this pass's local settings, so it is cleared before
        // they go out of scope.
        w.engine.set_service<RenderQuality>(nullptr);
    }
}

TEST_F(GlRendererTest, ScreenshotBeforeAnyFrameFailsWithALogLine) {
    // No step has run, so there is no picture to save; the call must return false and leave the
    // reason in the log.
    EXPECT_FALSE(
        renderer->write_png((std::filesystem::temp_directory_path() / "pellacourt_never.png").string()));
    EXPECT_TRUE(w.log.contains("nothing has been drawn yet"));
}

TEST_F(GlRendererTest, MissingFontIsLoggedAndTextIsSkippedWithoutCrashing) {
    std::string error;
    // A second renderer in the same window context, drawn by hand and not added to the engine.
    // Creating it succeeds despite the bad path, so a missing font costs the text and not the
    // whole renderer.
    auto r = GlRenderer::create({.font_path = "no/such/font.ttf"}, error);
    ASSERT_TRUE(r) << error;
    GameObject& canvas = test::ui_canvas(w);
    test::ui_element(w, canvas, "Label", {0, 0}, {500, 100}).add_component<Text>().text = "x";
    r->draw(w.engine, kW, kH);
    // The font is read on a worker; the first text drawn waits for it.
    EXPECT_TRUE(w.log.contains("cannot read the font no/such/font.ttf"));
    // The frame was still completed at full size, although its only text could not be drawn.
    EXPECT_EQ(r->capture().width, kW);
}

}  // namespace
}  // namespace pc
