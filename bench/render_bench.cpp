#include "backends/gl/gl_renderer.hpp"
#include "backends/sdl/sdl_window.hpp"
#include "platform/blob_shadow.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/frame_stats.hpp"
#include "platform/light.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/render_quality.hpp"
#include "platform/render_settings.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_event_system.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace pc {
namespace {

// A city block grid of 3,000 boxes in six materials with a HUD of 30 UI elements, drawn at
// 1280 x 720 on SDL's offscreen driver (Mesa's software rasteriser when there is no GPU).
// Each iteration is one whole engine frame, the camera turning as a rider's would; the
// counters give frame-time percentiles. Run on two cores from an optimised build:
//   taskset -c 0,1 pellacourt_bench --benchmark_filter=Render
// PELLACOURT_BENCH_SHOT=FILE keeps a PNG of the last frame.
void build_city(Engine& e) {
    GameObject& cam = e.create("Camera");
    cam.set_tag("MainCamera");
    auto& c = cam.add_component<Camera>();
    c.far_clip = 400;
    cam.transform().set_position({6, 2.5f, 6});  // on a street between blocks
    e.create("Environment").add_component<RenderSettings>();
    e.create("Sun").add_component<Light>().transform().set_rotation(Quat::euler(50, 30, 0));
    GameObject& ground = e.create("Ground");
    ground.transform().set_local_scale({800, 1, 800});
    auto& gr = ground.add_component<MeshRenderer>();
    gr.mesh = meshes::plane();
    gr.material = make_material("Asphalt", {0.32f, 0.34f, 0.33f, 1});

    std::vector<MaterialPtr> walls;
    for (int i = 0; i < 6; ++i)
        walls.push_back(make_material("Wall" + std::to_string(i), {0.5f + 0.08f * static_cast<float>(i), 0.6f,
                                                                   0.7f - 0.05f * static_cast<float>(i), 1}));
    for (int i = 0; i < 3000; ++i) {
        int gx = i % 60 - 30, gz = i / 60 - 25;
        GameObject& b = e.create("Building");
        float h = 4.0f + static_cast<float>((i * 7919) % 13) * 2.0f;
        b.transform().set_position(
            {static_cast<float>(gx) * 12.0f, h * 0.5f, static_cast<float>(gz) * 12.0f});
        b.transform().set_local_scale({7, h, 7});
        auto& r = b.add_component<MeshRenderer>();
        r.mesh = meshes::box();
        r.material = walls[static_cast<std::size_t>(i) % walls.size()];
    }
    GameObject& bike = e.create("Bike");
    bike.transform().set_position({0, 0.7f, 0});
    auto& br = bike.add_component<MeshRenderer>();
    br.mesh = meshes::box();
    br.material = make_material("Bike", {0.9f, 0.15f, 0.1f, 1});
    bike.add_component<BlobShadow>();

    GameObject& canvas = e.create("Canvas");
    canvas.add_component<Canvas>();
    for (int i = 0; i < 30; ++i) {
        GameObject& g = e.create("Hud" + std::to_string(i), &canvas);
        auto& rt = g.add_component<RectTransform>();
        rt.anchor_min = rt.anchor_max = {0, 0};
        rt.pivot = {0, 0};
        rt.anchored_position = {40.0f + static_cast<float>(i % 6) * 310,
                                40.0f + static_cast<float>(i / 6) * 210};
        rt.size_delta = {280, 90};
        if (i % 3 == 2) {
            auto& t = g.add_component<Text>();
            t.text = "Cash 12500";
            t.font_size = 40;
        } else {
            auto& img = g.add_component<Image>();
            img.color = {0.1f, 0.1f, 0.15f, 0.7f};
            if (i % 3 == 1) {
                g.add_component<Button>();
                img.fill_method = FillMethod::Radial360;
                img.set_fill_amount(0.6f);
            }
        }
    }
}

// The city frame by frame; with `quality`, drawn as that level asks (its dynamic resolution
// left off, so that the figures are the level's own).
void render_city(benchmark::State& state, RenderQuality* quality) {
    std::string error;
    auto window = SdlWindow::open(
        {.title = "bench", .width = 1280, .height = 720, .offscreen = true, .vsync = false}, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto renderer = GlRenderer::create({}, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine engine;
    UiEventSystem ui;
    renderer->set_ui_events(&ui);
    renderer->present = [&] { window->swap(); };
    engine.set_service<Screen>(&window->screen());
    engine.set_service<RenderQuality>(quality);
    engine.add_system(ui);
    engine.add_system(*renderer);
    build_city(engine);
    for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60);  // uploads and shader compiles

    FrameStats stats;
    Camera* cam = Camera::main(engine);
    int frame = 0;
    for (auto _ : state) {
        cam->transform().set_rotation(Quat::euler(5, static_cast<float>(frame++) * 0.5f, 0));
        auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.0 / 60);
        renderer->finish();
        auto dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        stats.add(dt);
        state.SetIterationTime(dt);
    }
    state.counters["p50_ms"] = stats.percentile(50);
    state.counters["p95_ms"] = stats.percentile(95);
    state.counters["p99_ms"] = stats.percentile(99);
    state.counters["max_ms"] = stats.max();
    state.counters["visible"] = renderer->stats().objects - renderer->stats().culled;
    state.counters["draw_calls"] = renderer->stats().draw_calls;
    state.counters["occluded"] = renderer->stats().occluded;
    if (const char* shot = std::getenv("PELLACOURT_BENCH_SHOT")) renderer->write_png(shot);
    state.counters["scene_width"] = renderer->stats().scene_width;
    engine.remove_system(*renderer);
    engine.remove_system(ui);
}

void BM_RenderCityWithHud(benchmark::State& state) { render_city(state, nullptr); }
BENCHMARK(BM_RenderCityWithHud)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

// The same city at each quality level, 0 low to 2 high; the low one on a single core is the
// weakest machine the game is made for:
//   taskset -c 0 pellacourt_bench --benchmark_filter=RenderCityAtQuality/0
void BM_RenderCityAtQuality(benchmark::State& state) {
    RenderQuality q = RenderQuality::preset(static_cast<RenderQuality::Level>(state.range(0)));
    q.dynamic_resolution = false;
    render_city(state, &q);
}
BENCHMARK(BM_RenderCityAtQuality)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// Start-up as far as the renderer goes: the window and its context, the renderer with its
// shaders and font, and the first frame of a menu-like canvas, until it is drawn.
void BM_WindowToFirstUiFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::string error;
        auto window = SdlWindow::open(
            {.title = "bench", .width = 1280, .height = 720, .offscreen = true, .vsync = false}, error);
        auto renderer = window ? GlRenderer::create({}, error) : nullptr;
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return;
        }
        Engine engine;
        engine.set_service<Screen>(&window->screen());
        GameObject& canvas = engine.create("Canvas");
        canvas.add_component<Canvas>();
        for (int i = 0; i < 8; ++i) {
            GameObject& g = engine.create("Button" + std::to_string(i), &canvas);
            auto& rt = g.add_component<RectTransform>();
            rt.anchored_position = {0, 300.0f - 80.0f * static_cast<float>(i)};
            rt.size_delta = {400, 70};
            g.add_component<Image>().color = {0.1f, 0.4f, 0.9f, 1};
            g.add_component<Text>().text = "BUTTON " + std::to_string(i);
        }
        renderer->present = [&] { window->swap(); };
        renderer->render(engine);
        renderer->finish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(BM_WindowToFirstUiFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace pc
