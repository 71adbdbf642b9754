#include "content/city/city_scene.hpp"

#include "content/models.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/mesh.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/render_quality.hpp"
#include "platform/scene.hpp"
#include "world/disable_if_far_away.hpp"
#include "world/item_activator.hpp"
#include "world/rotate_heli_wings.hpp"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace pc {
namespace {

constexpr float kFloor = kStorey;  // the facade texture holds one window per storey
constexpr float kBay = 4;          // window spacing along a facade
constexpr float kKerb = 0.15f;
constexpr float kWaterLevel = -2.5f;
constexpr float kBridgeRise = 2.5f;
constexpr std::size_t kPaletteSize = 32;  // the street props' colours

// Windows: a light wall with one dark pane, tinted per building by its material.
TexturePtr facade_texture() {
    static TexturePtr t = [] {
        auto tex = std::make_shared<Texture>();
        tex->width = tex->height = 32;
        tex->rgba.resize(32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool pane = x >= 7 && x < 25 && y >= 8 && y < 24;
                const bool frame = !pane && x >= 6 && x < 26 && y >= 7 && y < 25;
                const std::uint8_t v = pane ? (y < 16 ? 70 : 50) : frame ? 150 : 235;
                std::uint8_t* p = &tex->rgba[static_cast<std::size_t>((y * 32 + x) * 4)];
                p[0] = v, p[1] = v, p[2] = static_cast<std::uint8_t>(pane ? v + 25 : v), p[3] = 255;
            }
        tex->version = 1;
        return tex;
    }();
    return t;
}

// Light let through where a surface meets a wall or a kerb, from the corner (v = kInCorner)
// out to none taken (v = kOpen): a darkening baked into the meshes in place of a pass of its
// own. A column of four texels across for each surface's colour (pavement, grass, asphalt,
// roof), so that the mip levels of a band seen from afar only ever blend its own shades.
constexpr float kInCorner = 0.125f, kOpen = 0.875f;
TexturePtr shade_palette(const CityPalette& c) {
    constexpr int kColumn = 4;
    const Color columns[] = {c.pavement, c.grass, c.asphalt, c.roof};
    const float shades[] = {0.45f, 0.7f, 0.88f, 1.0f};
    auto tex = std::make_shared<Texture>();
    tex->width = kColumn * 4;
    tex->height = 4;
    for (float shade : shades)
        for (int x = 0; x < tex->width; ++x) {
            const Color& col = columns[x / kColumn];
            for (float v : {col.r, col.g, col.b})
                tex->rgba.push_back(
                    static_cast<std::uint8_t>(std::lround(std::clamp(v * shade, 0.0f, 1.0f) * 255)));
            tex->rgba.push_back(255);
        }
    tex->version = 1;
    return tex;
}

// Paint on asphalt: the marking's colour on the first `painted` texels of each row (or column),
// the asphalt's own colour elsewhere, so that a whole dashed line or crossing is one quad.
TexturePtr paint_texture(int width, int height, bool along_width, int painted, const CityPalette& c) {
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    auto tex = std::make_shared<Texture>();
    tex->width = width, tex->height = height;
    tex->rgba.resize(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color& colour = (along_width ? x : y) < painted ? c.marking : c.asphalt;
            std::uint8_t* p = &tex->rgba[static_cast<std::size_t>((y * width + x) * 4)];
            p[0] = byte(colour.r), p[1] = byte(colour.g), p[2] = byte(colour.b), p[3] = 255;
        }
    tex->version = 1;
    return tex;
}

Vec3 cross_y(Vec2 v, float y) { return {v.x, y, v.y}; }

struct MeshBuilder {
    Mesh mesh;
    // When off, it shapes nothing and only notes whether it would have: the meshes of a tile
    // shaped in another pass, which must still know which of its looks it has.
    bool off = false;
    bool used = false;
    // When set, every corner takes this one point of a palette instead of its own.
    std::optional<Vec2> paint;
    // The shading bands' column of the shade palette.
    float shade_u = 0.5f;
    // Whether to shape what would add `indices` indices.
    bool take(std::size_t indices) {
        used = used || indices > 0;
        return !off;
    }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uv0 = {}, Vec2 uv1 = {}) {
        if (!take(6)) return;
        if (paint) uv0 = uv1 = *paint;
        const Vec3 n = cross(b - a, c - a).normalized();
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back({a, n, {uv0.x, uv1.y}});
        mesh.vertices.push_back({b, n, {uv1.x, uv1.y}});
        mesh.vertices.push_back({c, n, {uv1.x, uv0.y}});
        mesh.vertices.push_back({d, n, {uv0.x, uv0.y}});
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
    }
    // A flat rectangle facing up at height y.
    void flat(Vec2 lo, Vec2 hi, float y) {
        quad({lo.x, y, hi.y}, {hi.x, y, hi.y}, {hi.x, y, lo.y}, {lo.x, y, lo.y});
    }
    // The four sides of a box, with the facade texture laid at its real size when `facade`.
    void sides(Vec2 lo, Vec2 hi, float y0, float y1, bool facade) {
        const Vec2 c[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 a = c[i], b = c[(i + 1) % 4];
            const float along = (b - a).length();
            const Vec2 uv1 = facade ? Vec2{std::round(along / kBay), (y1 - y0) / kFloor} : Vec2{1, 1};
            quad({b.x, y0, b.y}, {a.x, y0, a.y}, {a.x, y1, a.y}, {b.x, y1, b.y}, {0, 0}, uv1);
        }
    }
    void box(Vec2 lo, Vec2 hi, float y0, float y1, bool facade = false) {
        sides(lo, hi, y0, y1, facade);
        flat(lo, hi, y1);
    }
    // A band on the ground along p -> q at height y, dark along that line and open `width`
    // away towards `out`; its ends are mitred like a ring's.
    void shade_side(Vec2 p, Vec2 q, Vec2 out, float y, float width, float dark, bool mitre_p, bool mitre_q) {
        const Vec2 along = (q - p) * (1 / std::max((q - p).length(), 1e-6f));
        const Vec2 p1 = p + out * width - along * (mitre_p ? width : 0);
        const Vec2 q1 = q + out * width + along * (mitre_q ? width : 0);
        Vec3 a = cross_y(p, y), b = cross_y(q, y), c = cross_y(q1, y), d = cross_y(p1, y);
        // a and b take v = uv1.y (dark), c and d v = uv0.y (open).
        if (cross(b - a, c - a).y < 0) std::swap(a, b), std::swap(c, d);
        quad(a, b, c, d, {shade_u, kOpen}, {shade_u, dark});
    }
    // A convex outline going round anticlockwise seen from above (x right, z up), as a flat
    // top at height y and, from `floor`, its sides.
    void outline_top(const std::vector<Vec2>& ring, float y) {
        if (!take(ring.size() > 2 ? ring.size() : 0)) return;
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (Vec2 p : ring) mesh.vertices.push_back({cross_y(p, y), Vec3::up(), paint.value_or(Vec2{})});
        for (std::uint32_t i = 1; i + 1 < ring.size(); ++i)
            for (std::uint32_t k : {0u, i + 1, i}) mesh.indices.push_back(base + k);
    }
    // The sides as one band round the outline, each point's normal between its two sides':
    // a rounded corner shades round, and the vertices are shared.
    void outline_sides(const std::vector<Vec2>& ring, float floor, float y) {
        if (!take(ring.size())) return;
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        const auto n = static_cast<std::uint32_t>(ring.size());
        for (std::uint32_t i = 0; i < n; ++i) {
            const Vec2 d = ring[(i + 1) % n] - ring[(i + n - 1) % n];
            const Vec3 normal = Vec3{d.y, 0, -d.x}.normalized();
            for (float h : {floor, y})
                mesh.vertices.push_back({cross_y(ring[i], h), normal, paint.value_or(Vec2{})});
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t a = 2 * i, b = 2 * ((i + 1) % n);
            // As a box's sides wind: outward faces clockwise when seen from outside.
            for (std::uint32_t k : {b, a, a + 1, b, a + 1, b + 1}) mesh.indices.push_back(base + k);
        }
    }
    // A band on the ground round the outside of a convex outline, `width` wide, dark along it
    // (from `dark`, a v of the shade texture) and open at its outer edge; mitred at the
    // corners, so no two of its parts overlap.
    void shade_outline(const std::vector<Vec2>& ring, float y, float width, float dark = kInCorner) {
        if (!take(ring.size())) return;
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        const auto n = static_cast<std::uint32_t>(ring.size());
        const auto outward = [](Vec2 d) { return Vec2{d.y, -d.x} * (1 / std::max(d.length(), 1e-6f)); };
        for (Vec2 p : ring) mesh.vertices.push_back({cross_y(p, y), Vec3::up(), {shade_u, dark}});
        for (std::uint32_t i = 0; i < n; ++i) {
            // Out along the corner's bisector, far enough that both sides' bands keep their width.
            const Vec2 a = outward(ring[i] - ring[(i + n - 1) % n]), b = outward(ring[(i + 1) % n] - ring[i]);
            Vec2 m = a + b;
            m = m * (1 / std::max(m.length(), 1e-6f));
            const float c = std::max(m.x * a.x + m.y * a.y, 0.5f);
            mesh.vertices.push_back({cross_y(ring[i] + m * (width / c), y), Vec3::up(), {shade_u, kOpen}});
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t j = (i + 1) % n;
            for (std::uint32_t k : {i, n + j, n + i, i, j, n + j}) mesh.indices.push_back(base + k);
        }
    }
    [[nodiscard]] bool empty() const { return !used && mesh.indices.empty(); }
};

// The outline of [lo, hi], anticlockwise from above.
std::vector<Vec2> rectangle(Vec2 lo, Vec2 hi) {
    return {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
}

// An area's outline, anticlockwise from above, its corners rounded by their radii.
std::vector<Vec2> rounded_outline(const Area& a) {
    constexpr int kSteps = 3;  // segments to a quarter circle
    std::vector<Vec2> out;
    const auto corners = a.corners();
    for (std::size_t k = 0; k < 4; ++k) {
        const float r = a.round[k];
        if (r <= 0) {
            out.push_back(corners[k]);
            continue;
        }
        const Vec2 in{k == 0 || k == 3 ? r : -r, k < 2 ? r : -r};
        const Vec2 c = corners[k] + in;
        // From the side coming in to the side going out: corner k faces the diagonal -in.
        const float mid = std::atan2(-in.y, -in.x), quarter = std::numbers::pi_v<float> / 2;
        for (int i = 0; i <= kSteps; ++i) {
            const float t = mid - quarter / 2 + quarter * static_cast<float>(i) / kSteps;
            out.push_back(c + Vec2{std::cos(t), std::sin(t)} * r);
        }
    }
    return out;
}

struct Tile {
    // Its full meshes are shaped in this pass; its low-detail one and its collider in the
    // pass that lays out the whole city.
    bool detail = true;
    bool whole = true;
    bool bands = true;  // with its full meshes, its shading bands
    // Nothing of it is shaped in this pass: what would land on it can be passed over.
    [[nodiscard]] bool idle() const { return !detail && !whole; }
    // In the order first used, so that the same city always gives the same objects; a deque, as
    // a builder in use stays in place while another look is added.
    std::deque<std::pair<MaterialPtr, MeshBuilder>> looks;
    // The whole tile as one mesh for the distance: boxes and slabs coloured from a palette,
    // without windows, shop fronts, markings, kerbs' sides or railings.
    MeshBuilder far;
    TriangleMesh solid;

    MeshBuilder& far_in(Vec2 colour) {
        far.paint = colour;
        return far;
    }

    MeshBuilder& look(const MaterialPtr& m) {
        for (auto& [material, builder] : looks)
            if (material == m) return builder;
        MeshBuilder& b = looks.emplace_back(m, MeshBuilder{}).second;
        b.off = !detail;
        return b;
    }
    void solid_quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        if (!whole) return;
        const auto base = static_cast<std::uint32_t>(solid.vertices.size());
        for (Vec3 v : {a, b, c, d}) solid.vertices.push_back(v);
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) solid.indices.push_back(base + i);
    }
    // Its four sides and top on its eight corners: the triangles of a quad each, kept for the
    // city's life, need no corner of their own.
    void solid_box(Vec2 lo, Vec2 hi, float y0, float y1) {
        if (!whole) return;
        const Vec2 c[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
        const auto base = static_cast<std::uint32_t>(solid.vertices.size());
        for (float y : {y0, y1})
            for (Vec2 p : c) solid.vertices.push_back(cross_y(p, y));
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::uint32_t j = (i + 1) % 4;
            for (std::uint32_t k : {i, j, 4 + j, i, 4 + j, 4 + i}) solid.indices.push_back(base + k);
        }
        for (std::uint32_t k : {7u, 6u, 5u, 7u, 5u, 4u}) solid.indices.push_back(base + k);
    }
};

struct Looks {
    explicit Looks(const CityPlan& plan) : Looks(plan.palette, plan.districts) {}
    Looks(const CityPalette& c, const std::vector<District>& districts)
        : asphalt(make_material("city_asphalt", c.asphalt)),
          pavement(make_material("city_pavement", c.pavement)),
          grass(make_material("city_grass", c.grass)),
          marking(make_material("city_marking", c.marking)),
          // A third of each period painted along u; half of each period painted along v.
          dashes(make_material("city_dashes", Color::white(), paint_texture(12, 2, true, 4, c))),
          zebra(make_material("city_zebra", Color::white(), paint_texture(2, 4, false, 2, c))),
          roof(make_material("city_roof", c.roof)),
          shop(make_material("city_shop", c.shop, facade_texture())),
          water(make_material("city_water", c.water)),
          concrete(make_material("city_concrete", c.concrete)),
          ramp(make_material("city_ramp", c.ramp)),
          fence(make_material("city_fence", c.fence)),
          trunk(make_material("city_trunk", c.trunk)),
          leaves(make_material("city_leaves", c.leaves)),
          lamp(make_material("city_lamp", c.lamp)),
          metal(make_material("city_metal", c.metal)),
          wood(make_material("city_wood", c.wood)),
          red(make_material("city_red", c.red)),
          orange(make_material("city_orange", c.orange)),
          glass(make_material("city_glass", c.glass)),
          beacon(make_material("city_beacon", c.beacon)),
          shade(make_material("city_shade", Color::white(), shade_palette(c))) {
        for (std::size_t i = 0; i < c.cars.size(); ++i)
            cars.push_back(make_material("city_car" + std::to_string(i), c.cars[i]));
        for (std::size_t i = 0; i < c.containers.size(); ++i)
            containers.push_back(make_material("city_box" + std::to_string(i), c.containers[i]));
        // A plan made in code may leave a list empty; the props still need one of each.
        if (cars.empty()) cars.push_back(metal);
        if (containers.empty()) containers.push_back(metal);
        for (const auto& m : {lamp, beacon, props_glowing}) m->unlit = true;
        for (const auto& m : {metal, lamp, trunk, leaves, wood, red, glass, orange})
            painted.push_back(m.get());
        for (const auto& m : cars) painted.push_back(m.get());
        for (const auto& m : containers) painted.push_back(m.get());
        // A colour past the palette's end would show another's: the palette is made larger.
        assert(painted.size() <= kPaletteSize);
        paint_palette();
        paint_far_palette(districts);
    }

    MaterialPtr asphalt, pavement, grass, marking, dashes, zebra, roof, shop, water, concrete, ramp, fence,
        trunk, leaves, lamp, metal, wood, red, orange, glass, beacon;
    // The surfaces darkening into a corner, all in one look: a column of the shade's texture
    // for each (see shade_palette).
    MaterialPtr shade;
    enum ShadeColumn { kShadePavement, kShadeGrass, kShadeAsphalt, kShadeRoof, kShadeColumns };
    [[nodiscard]] static float shade_u(ShadeColumn c) {
        return (static_cast<float>(c) + 0.5f) / static_cast<float>(kShadeColumns);
    }
    std::vector<MaterialPtr> cars, containers;
    std::map<std::pair<int, int>, MaterialPtr> facades;
    // The street props' colours, one texel each, and the two looks that read them.
    TexturePtr palette = std::make_shared<Texture>();
    MaterialPtr props = make_material("city_props", Color::white(), palette);
    MaterialPtr props_glowing = make_material("city_props_glowing", Color::white(), palette);
    std::vector<const Material*> painted;

    // Where `m`'s colour lies in the palette (the first texel for one that is not a prop's).
    [[nodiscard]] Vec2 palette_uv(const MaterialPtr& m) const {
        auto it = std::find(painted.begin(), painted.end(), m.get());
        assert(it != painted.end());
        const auto i = it == painted.end() ? 0 : it - painted.begin();
        return {(static_cast<float>(i) + 0.5f) / static_cast<float>(kPaletteSize), 0.5f};
    }
    void paint_palette() {
        palette->width = kPaletteSize;
        palette->height = 1;
        palette->rgba.assign(kPaletteSize * 4, 255);
        for (std::size_t i = 0; i < painted.size() && i < kPaletteSize; ++i) {
            const Color c = painted[i]->color;
            const float rgb[3] = {c.r, c.g, c.b};
            for (std::size_t k = 0; k < 3; ++k)
                palette->rgba[i * 4 + k] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(rgb[k], 0.0f, 1.0f) * 255));
        }
        ++palette->version;
    }
    // The far tiles' colours: the plain looks', then each district's walls as their windows
    // average out from afar.
    TexturePtr far_palette = std::make_shared<Texture>();
    MaterialPtr far = make_material("city_far", Color::white(), far_palette);
    std::vector<const Material*> far_plain;
    std::vector<int> district_first;  // where each district's wall colours begin

    [[nodiscard]] Vec2 far_texel(std::size_t i) const {
        return {(static_cast<float>(i) + 0.5f) / static_cast<float>(far_palette->width), 0.5f};
    }
    [[nodiscard]] Vec2 far_uv(const MaterialPtr& m) const {
        auto it = std::find(far_plain.begin(), far_plain.end(), m.get());
        assert(it != far_plain.end());
        return far_texel(it == far_plain.end() ? 0 : static_cast<std::size_t>(it - far_plain.begin()));
    }
    [[nodiscard]] Vec2 far_wall_uv(int district, int colour) const {
        return far_texel(far_plain.size() + static_cast<std::size_t>(
                                                district_first[static_cast<std::size_t>(district)] + colour));
    }
    void paint_far_palette(const std::vector<District>& districts) {
        for (const auto& m : {asphalt, pavement, grass, water, roof, concrete, ramp, fence})
            far_plain.push_back(m.get());
        std::vector<Color> colours;
        for (const Material* m : far_plain) colours.push_back(m->color);
        // The facade's mean, which is what its mip levels come to at a distance.
        const Texture& f = *facade_texture();
        float mean[3] = {0, 0, 0};
        for (std::size_t i = 0; i < f.rgba.size(); i += 4)
            for (std::size_t k = 0; k < 3; ++k) mean[k] += static_cast<float>(f.rgba[i + k]) / 255;
        const float texels = static_cast<float>(f.rgba.size() / 4);
        for (const District& d : districts) {
            district_first.push_back(static_cast<int>(colours.size() - far_plain.size()));
            for (const Color& c : d.colours)
                colours.push_back(
                    {c.r * mean[0] / texels, c.g * mean[1] / texels, c.b * mean[2] / texels, 1});
        }
        far_palette->width = static_cast<int>(colours.size());
        far_palette->height = 1;
        far_palette->rgba.assign(colours.size() * 4, 255);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const float rgb[3] = {colours[i].r, colours[i].g, colours[i].b};
            for (std::size_t k = 0; k < 3; ++k)
                far_palette->rgba[i * 4 + k] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(rgb[k], 0.0f, 1.0f) * 255));
        }
        ++far_palette->version;
    }

    const MaterialPtr& facade(const CityPlan& plan, int district, int colour) {
        // Made in the pass over the whole city; a tile's own pass, on a worker, only finds it.
        if (auto it = facades.find({district, colour}); it != facades.end()) return it->second;
        auto& m = facades[{district, colour}];
        m = make_material(
            "city_facade",
            plan.districts[static_cast<std::size_t>(district)].colours[static_cast<std::size_t>(colour)],
            facade_texture());
        return m;
    }
};

// Everything of the city that is data rather than objects: its looks, and per tile the
// low-detail mesh, the collider's triangles, the looks of its full meshes and the props
// standing there. It takes most of a build, needs no scene, and so can be made ahead on a
// worker. A tile's full meshes are shaped again, from the plan and the city, only while it
// is near (shape_detail): kept for every tile they would be most of the city's memory.
struct CityMeshes {
    CityMeshes(const CityPlan& plan, const City& c) : plan(plan), city(&c), looks(plan) {}
    CityPlan plan;
    const City* city;  // generated_city's, kept while no other plan is generated
    Looks looks;
    struct TileMeshes {
        std::vector<MaterialPtr> looks;  // of its full meshes, in the order shape_detail gives them
        MeshPtr far;                     // the low-detail version of all of them
        std::shared_ptr<const TriangleMesh> solid;
        std::vector<Prop> props;  // made into meshes only while the player is near
    };
    std::vector<TileMeshes> tiles;
    // The physics' trees for the tiles' walls, grown on a worker while the scene is readied;
    // waited for, if still growing, when the city goes.
    std::future<void> solids_ahead;

    [[nodiscard]] std::vector<std::shared_ptr<const TriangleMesh>> solids() const {
        std::vector<std::shared_ptr<const TriangleMesh>> out;
        out.reserve(tiles.size());
        for (const TileMeshes& t : tiles) out.push_back(t.solid);
        return out;
    }
};

// A tile's street props as one mesh (two, the lamps' glowing heads apart): thousands of
// them as objects of their own cost the scene's build, the renderer's walk and memory,
// and the activator switches them a tile at a time anyway. Each part takes its colour
// from one texel of a palette, the same across the part, so the mesh needs no colours.
struct PropMesh {
    const Looks& looks;
    Vec3 origin;  // the group's position: the mesh is laid around it
    MeshBuilder lit, glowing;
    Vec3 at{};
    float cos_yaw = 1, sin_yaw = 0;

    void place(Vec3 position, float yaw_degrees) {
        at = position - origin;
        cos_yaw = std::cos(yaw_degrees * kDeg2Rad);
        sin_yaw = std::sin(yaw_degrees * kDeg2Rad);
    }
    // A unit box or six-sided post, centred on `local` and stretched to `size`; no face
    // underneath, as every prop stands on something.
    void add(Vec3 local, Vec3 size, const MaterialPtr& m, bool cylinder = false) {
        const Mesh& shape = cylinder ? post() : block();
        Mesh& out = (m->unlit ? glowing : lit).mesh;
        const Vec2 uv = looks.palette_uv(m);
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        const auto turn = [&](Vec3 v) {
            return Vec3{v.x * cos_yaw + v.z * sin_yaw, v.y, v.z * cos_yaw - v.x * sin_yaw};
        };
        for (const Vertex& v : shape.vertices) {
            const Vec3 p{local.x + v.position.x * size.x, local.y + v.position.y * size.y,
                         local.z + v.position.z * size.z};
            const Vec3 n{v.normal.x / size.x, v.normal.y / size.y, v.normal.z / size.z};
            out.vertices.push_back({at + turn(p), turn(n).normalized(), uv});
        }
        for (std::uint32_t i : shape.indices) out.indices.push_back(base + i);
    }

    static const Mesh& block() {
        static const Mesh m = [] {
            MeshBuilder b;
            b.sides({-0.5f, -0.5f}, {0.5f, 0.5f}, -0.5f, 0.5f, false);
            b.flat({-0.5f, -0.5f}, {0.5f, 0.5f}, 0.5f);
            return b.mesh;
        }();
        return m;
    }
    static const Mesh& post() {
        static const Mesh m = [] {
            MeshBuilder b;
            constexpr int kSides = 6;
            Vec2 ring[kSides];
            for (int i = 0; i < kSides; ++i) {
                const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSides;
                ring[i] = {0.5f * std::cos(a), 0.5f * std::sin(a)};
            }
            for (int i = 0; i < kSides; ++i) {
                const Vec2 a = ring[i], c = ring[(i + 1) % kSides];
                b.quad(cross_y(c, -0.5f), cross_y(a, -0.5f), cross_y(a, 0.5f), cross_y(c, 0.5f));
            }
            const auto top = static_cast<std::uint32_t>(b.mesh.vertices.size());
            for (Vec2 r : ring) b.mesh.vertices.push_back({cross_y(r, 0.5f), Vec3::up(), {}});
            for (std::uint32_t i = 1; i + 1 < kSides; ++i)
                for (std::uint32_t k : {0u, i + 1, i}) b.mesh.indices.push_back(top + k);
            return b.mesh;
        }();
        return m;
    }
};

void prop_parts(PropMesh& g, const Prop& p, const Looks& looks) {
    switch (p.kind) {
        case PropKind::Lamp:
            g.add({0, 3.5f, 0}, {0.22f, 7, 0.22f}, looks.metal, true);
            g.add({0, 7, 0}, {0.5f, 0.25f, 1.2f}, looks.lamp);
            break;
        case PropKind::Tree: {
            const float s = 0.8f + 0.15f * static_cast<float>(p.variant);
            g.add({0, 1.5f * s, 0}, {0.45f * s, 3 * s, 0.45f * s}, looks.trunk, true);
            g.add({0, 4.2f * s, 0}, {3.6f * s, 3.6f * s, 3.6f * s}, looks.leaves);
            break;
        }
        case PropKind::Bench:
            g.add({0, 0.45f, 0}, {0.6f, 0.5f, 1.8f}, looks.wood);
            break;
        case PropKind::Bin:
            g.add({0, 0.5f, 0}, {0.6f, 1, 0.6f}, looks.metal, true);
            break;
        case PropKind::Hydrant:
            g.add({0, 0.4f, 0}, {0.35f, 0.8f, 0.35f}, looks.red, true);
            break;
        case PropKind::BusStop:
            g.add({0, 1.25f, 0}, {1.2f, 2.5f, 3.2f}, looks.glass);
            g.add({0, 2.6f, 0}, {1.6f, 0.15f, 3.6f}, looks.metal);
            break;
        case PropKind::ParkedCar: {
            const MaterialPtr& body = looks.cars[static_cast<std::size_t>(p.variant) % looks.cars.size()];
            g.add({0, 0.55f, 0}, {1.8f, 0.8f, 4.2f}, body);
            g.add({0, 1.2f, -0.3f}, {1.6f, 0.6f, 2.2f}, looks.glass);
            break;
        }
        case PropKind::Cone:
            g.add({0, 0.35f, 0}, {0.4f, 0.7f, 0.4f}, looks.orange, true);
            break;
        case PropKind::Barrier:
            g.add({0, 0.5f, 0}, {0.3f, 1, 2.4f}, looks.red);
            break;
        case PropKind::Container: {
            const MaterialPtr& m =
                looks.containers[static_cast<std::size_t>(p.variant) % looks.containers.size()];
            g.add({0, 1.3f, 0}, {2.6f, 2.6f, 6}, m);
            break;
        }
    }
}

// A tile's props as meshes laid around `origin`: the lit parts and the glowing ones.
std::pair<MeshPtr, MeshPtr> prop_meshes(const Looks& looks, Vec3 origin, const std::vector<Prop>& props) {
    PropMesh m{looks, origin};
    for (const Prop& p : props) {
        m.place(p.position + Vec3{0, kKerb, 0}, p.yaw);
        prop_parts(m, p, looks);
    }
    std::pair<MeshPtr, MeshPtr> out;
    for (auto [builder, mesh] : {std::pair{&m.lit, &out.first}, std::pair{&m.glowing, &out.second}}) {
        if (builder->empty()) continue;
        builder->mesh.compute_bounds();
        builder->mesh.upload_only = true;
        *mesh = std::make_shared<const Mesh>(std::move(builder->mesh));
    }
    return out;
}

// A tile's street props, switched by the activator with their group: they are made into
// meshes when the group comes on near the player and let go when it goes off, so that only
// the few tiles around the player hold any. At the scene's start every group is on until the
// activator's first pass reaches it: one far from the player waits, unmade, until it is near.
class CityPropTile final : public Component {
public:
    std::shared_ptr<const CityMeshes> city;
    std::size_t tile = 0;
    Ref<ItemActivator> activator;
    Ref<MeshRenderer> lit, glowing;

private:
    void on_enable() override {
        waiting_ = true;
        make_if_near();
    }
    void on_disable() override {
        waiting_ = false;
        for (const Ref<MeshRenderer>& r : {lit, glowing})
            if (r) r->mesh = nullptr;
    }
    void update() override {
        if (waiting_) make_if_near();
    }
    // Waits on while not wired up yet (added to a live object, its fields come after).
    void make_if_near() {
        if (!city || !activator) return;
        GameObject* player = activator->player.get();
        if (player && distance(player->transform().position(), transform().position()) >
                          static_cast<float>(activator->distanceFromPlayer))
            return;
        waiting_ = false;
        auto [l, g] = prop_meshes(city->looks, transform().position(), city->tiles[tile].props);
        if (lit) lit->mesh = std::move(l);
        if (glowing) glowing->mesh = std::move(g);
    }

    bool waiting_ = false;
};

// The full meshes of each tile of `tiles` (indices into the city's), one for each of its looks
// in order: the same meshes whenever and in whatever order they are asked for, as the pass
// that lays out the whole city would make them.
using TileParts = std::vector<std::vector<MeshPtr>>;
TileParts shape_detail(const std::shared_ptr<CityMeshes>& city, const std::vector<std::size_t>& tiles,
                       const std::vector<bool>& bands);

// Switches each tile between its full meshes, its low-detail one and nothing, by the eye's
// distance from the tile: in full within a share of the draw distance (the camera's far clip
// at the player's quality), low-detail beyond it, nothing where no view of the eye can reach it
// through the fog. A tile keeps what it is headed for within a few metres either side of the
// switch, so one standing at the edge does not flicker. Without a camera on the eye every tile
// is full. A tile's full meshes are shaped on a worker when it comes near, and it shows its
// low-detail mesh until they are there; they are let go when it goes far. Its shading bands
// come and go the same way at a shorter distance.
class CityLod final : public Component {
public:
    static constexpr float kDetailShare = 0.55f;
    // The shading bands are a few pixels wide beyond this share of the draw distance.
    static constexpr float kBandShare = 0.3f;
    static constexpr float kHysteresis = 15;
    // The fog ends on the far plane, which reaches farther than its own distance towards the
    // view's corners: up to this many times, for the widest screens.
    static constexpr float kFogReach = 2;

    enum class Shows { Detail, Far, Nothing };
    struct Tile {
        std::size_t index = 0;
        Vec2 min, max;
        std::vector<Ref<MeshRenderer>> detail;  // one for each of the tile's looks, in order
        Ref<MeshRenderer> far;
        std::vector<MeshPtr> parts;   // its full meshes, while it is near
        std::size_t band = SIZE_MAX;  // which of them is its shading bands, if any
        bool bands = true;            // wanted with them
        Shows wants = Shows::Far;
        Shows shows = Shows::Nothing;  // as its renderers are made
    };

    std::shared_ptr<CityMeshes> city;
    Ref<ItemActivator> activator;
    std::vector<Tile> tiles;

    // What each tile should show with the eye at `eye` seen through `camera` (none: in full).
    void aim(const Camera* camera, Vec3 eye) {
        const float reach = reach_of(camera);
        const float detail = kDetailShare * reach, band = kBandShare * reach;
        for (Tile& t : tiles) {
            const float dx = std::max({t.min.x - eye.x, 0.0f, eye.x - t.max.x});
            const float dz = std::max({t.min.y - eye.z, 0.0f, eye.z - t.max.y});
            const float d = std::sqrt(dx * dx + dz * dz);
            Shows want = t.wants == Shows::Nothing ? Shows::Far : t.wants;
            if (!camera || d < detail - kHysteresis)
                want = Shows::Detail;
            else if (d > kFogReach * reach)
                want = Shows::Nothing;
            else if (d > detail + kHysteresis)
                want = Shows::Far;
            t.wants = want;
            if (!camera || d < band - kHysteresis)
                t.bands = true;
            else if (d > band + kHysteresis)
                t.bands = false;
        }
    }
    // How far the camera sees at the player's quality.
    [[nodiscard]] float reach_of(const Camera* camera) const {
        const RenderQuality* quality = engine().service<RenderQuality>();
        return camera ? camera->far_clip * (quality ? quality->draw_distance : 1.0f) : 0;
    }
    [[nodiscard]] static bool lacks_bands(const Tile& t) {
        return t.bands && t.band < t.parts.size() && !t.parts[t.band];
    }
    // The tiles that want their full meshes and have none yet, or lack the bands they want.
    [[nodiscard]] std::vector<std::size_t> missing() const {
        std::vector<std::size_t> out;
        for (std::size_t k = 0; k < tiles.size(); ++k)
            if (tiles[k].wants == Shows::Detail && (tiles[k].parts.empty() || lacks_bands(tiles[k])))
                out.push_back(k);
        return out;
    }
    // Gives tiles `which` (positions in `tiles`) their full meshes, where they still want them.
    void take(const std::vector<std::size_t>& which, TileParts parts) {
        for (std::size_t k = 0; k < which.size() && k < parts.size(); ++k) {
            Tile& t = tiles[which[k]];
            // The same steps give the same looks: a tile shapes into as many meshes as it has looks.
            assert(parts[k].size() == t.detail.size());
            if (t.wants != Shows::Detail || parts[k].size() != t.detail.size()) continue;
            if (t.parts.empty()) {
                t.parts = std::move(parts[k]);
            } else if (lacks_bands(t)) {
                // Only the bands are new: the other meshes stay as drawn, already on the GPU.
                t.parts[t.band] = parts[k][t.band];
                if (t.shows == Shows::Detail) show(t, Shows::Detail);
            }
        }
        settle();
    }
    // Shows what each tile wants, as far as it has it.
    void settle() {
        for (Tile& t : tiles) {
            if (t.wants != Shows::Detail) {
                t.parts.clear();
            } else if (!t.bands && t.band < t.parts.size() && t.parts[t.band]) {
                t.parts[t.band] = nullptr;
                if (t.shows == Shows::Detail) show(t, Shows::Detail);
            }
            const Shows can = t.wants == Shows::Detail && t.parts.empty() ? Shows::Far : t.wants;
            if (can != t.shows) show(t, can);
        }
    }
    [[nodiscard]] bool shaping() const { return job_.valid(); }

private:
    void update() override {
        if (!city) return;
        bool arrived = false;
        if (job_.valid() && job_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            take(std::exchange(asked_, {}), job_.get());
            arrived = true;
        }
        GameObject* eye = activator ? activator->player.get() : nullptr;
        const Camera* camera = eye ? eye->get_component<Camera>() : nullptr;
        const Vec3 at = eye ? eye->transform().position() : Vec3{};
        const float reach = reach_of(camera);
        // Each switch has metres of hysteresis either side, so an eye that moved less than one
        // since the tiles were last aimed changes nothing they want: most frames of a ride.
        if (!arrived && aimed_ && camera == aimed_camera_ && reach == aimed_reach_ &&
            (at - aimed_at_).sqr_length() < kReaimStep * kReaimStep)
            return;
        aimed_ = true;
        aimed_camera_ = camera;
        aimed_reach_ = reach;
        aimed_at_ = at;
        aim(camera, at);
        settle();
        if (job_.valid()) return;
        asked_ = missing();
        if (asked_.empty()) return;
        std::vector<std::size_t> indices;
        std::vector<bool> bands;
        for (std::size_t k : asked_) indices.push_back(tiles[k].index), bands.push_back(tiles[k].bands);
        job_ = std::async(std::launch::async,
                          [c = city, indices = std::move(indices), bands = std::move(bands)] {
                              return shape_detail(c, indices, bands);
                          });
    }

    void show(Tile& t, Shows what) {
        t.shows = what;
        for (std::size_t k = 0; k < t.detail.size(); ++k)
            if (t.detail[k]) t.detail[k]->mesh = what == Shows::Detail ? t.parts[k] : nullptr;
        if (t.far) t.far->mesh = what == Shows::Far ? city->tiles[t.index].far : nullptr;
    }

    static constexpr float kReaimStep = 1;
    std::future<TileParts> job_;
    std::vector<std::size_t> asked_;  // the tiles the job under way shapes
    // Where the tiles were last aimed from, and with what.
    bool aimed_ = false;
    const Camera* aimed_camera_ = nullptr;
    float aimed_reach_ = 0;
    Vec3 aimed_at_{};
};

class CityScene {
public:
    CityScene(const CityPlan& plan, const City& city, std::shared_ptr<CityMeshes> out)
        : plan_(plan),
          city_(city),
          out_(std::move(out)),
          looks_(out_->looks),
          per_side_(static_cast<int>(std::ceil(2 * plan.half_size / kCityTile))),
          tiles_(static_cast<std::size_t>(per_side_ * per_side_)),
          adjacent_(city.adjacency()) {}

    // Lays out the whole city into the CityMeshes given: every tile's low-detail mesh,
    // collider, props and the looks its full meshes will have, but not those meshes.
    void shape() {
        for (Tile& t : tiles_) t.detail = false;
        lay_out();
        finish_tiles();
        props();
    }

    // The full meshes of tiles `which`, by the same steps as the whole city's, the rest of
    // which is passed over: a tile's meshes come out the same whichever others are shaped.
    // Without `bands`, a tile's shading bands are left out (a null mesh in their place).
    TileParts shape_tiles(const std::vector<std::size_t>& which, const std::vector<bool>& bands) {
        for (Tile& t : tiles_) t.detail = t.whole = false, t.far.off = true;
        for (std::size_t k = 0; k < which.size(); ++k)
            if (which[k] < tiles_.size()) tiles_[which[k]].detail = true, tiles_[which[k]].bands = bands[k];
        lay_out();
        TileParts out;
        for (std::size_t n : which) {
            std::vector<MeshPtr>& parts = out.emplace_back();
            if (n < tiles_.size())
                for (auto& [look, builder] : tiles_[n].looks)
                    if (!builder.empty())
                        parts.push_back(builder.off ? nullptr : finished(std::move(builder.mesh)));
        }
        return out;
    }

    // The objects, from meshes shaped before (here or on a worker).
    void emit(Scene& s, GameObject& parent, ItemActivator& activator) {
        s_ = &s;
        parent_ = &parent;
        activator_ = &activator;
        const float h = plan_.half_size;
        // The ground the bike rides on: two slabs, the canal open between them.
        const float wz0 = city_.water_min.y, wz1 = city_.water_max.y;
        for (auto [name, z0, z1] :
             {std::tuple{"CityGroundSouth", -h, wz0}, std::tuple{"CityGroundNorth", wz1, h}}) {
            GameObject& g = s.create(name, &parent);
            g.transform().set_position({0, -0.5f, (z0 + z1) / 2});
            g.add_component<BoxCollider>().size = {2 * h, 1, z1 - z0};
        }
        GameObject& sea = s.create("Sea", &parent);
        sea.transform().set_position({0, kWaterLevel, 0});
        sea.transform().set_local_scale({8 * h, 1, 8 * h});
        auto& r = sea.add_component<MeshRenderer>();
        r.mesh = meshes::plane();
        r.material = looks_.water;
        emit_tiles();
        landmarks();
    }

private:
    void lay_out() {
        ground();
        for (const Area& b : city_.blocks) slab(b, looks_.pavement, kKerb), gutter(b);
        for (const Area& p : city_.parks) {
            slab(p, looks_.grass, p.district < 0 ? kKerb : kKerb + 0.02f);
            // A garden lies inside its block's pavement; a park or the ring's verge meets the road.
            if (!residential(p.district)) gutter(p);
        }
        for (const RoadEdge& e : city_.edges) markings(e);
        for (const Building& b : city_.buildings) building(b);
        for (const Ramp& r : city_.ramps) ramp(r);
        for (const RoadEdge& e : city_.edges)
            if (e.bridge) bridge(e);
        // Containers stand in the way whether they are drawn or not.
        for (const Prop& p : city_.props)
            if (p.kind == PropKind::Container) {
                const bool across = std::abs(std::fmod(p.yaw, 180.0f)) > 45;
                const Vec2 half = across ? Vec2{3, 1.3f} : Vec2{1.3f, 3};
                const Vec2 c{p.position.x, p.position.z};
                tile_at(c).solid_box(c - half, c + half, p.position.y, p.position.y + 2.6f + kKerb);
            }
        canal_railings();
        sea_wall();
    }

    [[nodiscard]] std::size_t tile_index(Vec2 p) const {
        const auto index = [&](float v) {
            return std::clamp(static_cast<int>((v + plan_.half_size) / kCityTile), 0, per_side_ - 1);
        };
        return static_cast<std::size_t>(index(p.x) * per_side_ + index(p.y));
    }
    Tile& tile_at(Vec2 p) { return tiles_[tile_index(p)]; }

    // Asphalt everywhere but the canal, laid per tile so that each tile culls on its own.
    void ground() {
        const float h = plan_.half_size;
        for (int i = 0; i < per_side_; ++i)
            for (int j = 0; j < per_side_; ++j) {
                const Vec2 lo{-h + kCityTile * static_cast<float>(i), -h + kCityTile * static_cast<float>(j)};
                const Vec2 hi = lo + Vec2{kCityTile, kCityTile};
                Tile& t = tiles_[static_cast<std::size_t>(i * per_side_ + j)];
                const float wz0 = city_.water_min.y, wz1 = city_.water_max.y;
                for (auto [z0, z1] :
                     {std::pair{lo.y, std::min(hi.y, wz0)}, std::pair{std::max(lo.y, wz1), hi.y}})
                    if (z1 > z0)
                        for (MeshBuilder* m :
                             {&t.look(looks_.asphalt), &t.far_in(looks_.far_uv(looks_.asphalt))})
                            m->flat({lo.x, z0}, {hi.x, z1}, 0);
                if (hi.y > wz0 && lo.y < wz1) {
                    for (MeshBuilder* m : {&t.look(looks_.water), &t.far_in(looks_.far_uv(looks_.water))})
                        m->flat({lo.x, wz0}, {hi.x, wz1}, kWaterLevel);
                    for (MeshBuilder* bank :
                         {&t.look(looks_.concrete), &t.far_in(looks_.far_uv(looks_.concrete))}) {
                        bank->quad({hi.x, 0, wz0}, {lo.x, 0, wz0}, {lo.x, -6, wz0}, {hi.x, -6, wz0});
                        bank->quad({lo.x, 0, wz1}, {hi.x, 0, wz1}, {hi.x, -6, wz1}, {lo.x, -6, wz1});
                    }
                }
            }
    }

    void slab(const Area& a, const MaterialPtr& m, float height) {
        if (a.max.x <= a.min.x || a.max.y <= a.min.y) return;
        if (a.rounded()) {
            // A block's size, so one piece: its kerb rounds the corners at the junctions.
            Tile& t = tile_at((a.min + a.max) * 0.5f);
            if (t.idle()) return;
            const std::vector<Vec2> ring = rounded_outline(a);
            t.look(m).outline_top(ring, height);
            t.look(m).outline_sides(ring, 0, height);
            t.far_in(looks_.far_uv(m)).outline_top(ring, height);
            return;
        }
        // Large areas are cut along the tiles, so no tile draws far beyond itself.
        for (float x = a.min.x; x < a.max.x; x += kCityTile)
            for (float z = a.min.y; z < a.max.y; z += kCityTile) {
                const Vec2 lo{x, z}, hi{std::min(a.max.x, x + kCityTile), std::min(a.max.y, z + kCityTile)};
                Tile& t = tile_at((lo + hi) * 0.5f);
                t.look(m).box(lo, hi, 0, height);
                // From afar the kerb's side is less than a pixel high.
                t.far_in(looks_.far_uv(m)).flat(lo, hi, height);
            }
    }

    MeshBuilder& shade_in(Tile& t, Looks::ShadeColumn column) {
        MeshBuilder& m = t.look(looks_.shade);
        m.off = !t.detail || !t.bands;
        m.shade_u = Looks::shade_u(column);
        return m;
    }

    // The asphalt darkens a little into the kerb's foot round a raised area, cut along the
    // tiles like the area itself.
    void gutter(const Area& a) {
        constexpr float kWidth = 0.7f, kDark = 0.35f;
        if (a.rounded()) {
            if (Tile& t = tile_at((a.min + a.max) * 0.5f); !t.idle())
                shade_in(t, Looks::kShadeAsphalt).shade_outline(rounded_outline(a), 0.01f, kWidth, kDark);
            return;
        }
        const auto c = a.corners();
        const Vec2 centre = (a.min + a.max) * 0.5f;
        for (std::size_t i = 0; i < 4; ++i) {
            const Vec2 p = c[i], q = c[(i + 1) % 4];
            const float len = (q - p).length();
            const Vec2 along = (q - p) * (1 / len);
            Vec2 out{along.y, -along.x};
            const Vec2 from_centre = (p + q) * 0.5f - centre;
            if (out.x * from_centre.x + out.y * from_centre.y < 0) out = out * -1.0f;
            for (float t = 0; t < len; t += kCityTile) {
                const float t1 = std::min(len, t + kCityTile);
                const Vec2 u = p + along * t, v = p + along * t1;
                shade_in(tile_at((u + v) * 0.5f + out), Looks::kShadeAsphalt)
                    .shade_side(u, v, out, 0.01f, kWidth, kDark, t == 0, t1 == len);
            }
        }
    }

    // Centre and lane lines, and zebra crossings where the road meets a junction.
    void markings(const RoadEdge& e) {
        const Vec2 a = city_.nodes[static_cast<std::size_t>(e.a)].position;
        const Vec2 b = city_.nodes[static_cast<std::size_t>(e.b)].position;
        const float len = (b - a).length();
        const Vec2 dir = (b - a) * (1 / len), side{dir.y, -dir.x};
        if (e.bridge) return;  // a deck is plain concrete
        Tile& tile = tile_at((a + b) * 0.5f);
        if (tile.idle()) return;
        const float y = 0.03f;
        const auto strip = [&](MeshBuilder& m, float t0, float t1, float off, float half_w, Vec2 uv) {
            const Vec2 p0 = a + dir * t0 + side * (off - half_w), p1 = a + dir * t1 + side * (off - half_w);
            const Vec2 p2 = a + dir * t1 + side * (off + half_w), p3 = a + dir * t0 + side * (off + half_w);
            m.quad(cross_y(p0, y), cross_y(p1, y), cross_y(p2, y), cross_y(p3, y), {0, 0}, uv);
        };
        // The lines stop short of a junction, where the crossing begins past the other road's
        // kerb and round its corner; through a node where the road only goes on, they go on.
        const auto crossing_at = [&](int node) -> std::optional<float> {
            float width = 0;
            std::optional<float> radius;
            for (int o : adjacent_[static_cast<std::size_t>(node)]) {
                const RoadEdge& other = city_.edges[static_cast<std::size_t>(o)];
                const Vec2 d =
                    city_.nodes[static_cast<std::size_t>(other.a == node ? other.b : other.a)].position -
                    city_.nodes[static_cast<std::size_t>(node)].position;
                if (std::abs(d.x * dir.y - d.y * dir.x) < 0.5f) continue;  // along this road
                width = std::max(width, other.asphalt_half_width());
                radius = std::max(radius.value_or(0.0f), kerb_radius(e.kind, other.kind));
            }
            if (!radius) return std::nullopt;
            return width + *radius + 0.5f;
        };
        const std::optional<float> at_a = crossing_at(e.a), at_b = crossing_at(e.b);
        constexpr float kZebra = 3, kAfterZebra = 1;
        const float start = at_a ? *at_a + kZebra + kAfterZebra : 0;
        const float end = len - (at_b ? *at_b + kZebra + kAfterZebra : 0);
        if (end <= start) return;
        MeshBuilder& solid = tile.look(looks_.marking);
        MeshBuilder& dashed = tile.look(looks_.dashes);
        if (e.kind == RoadKind::Street) {
            strip(dashed, start, end, 0, 0.08f, {(end - start) / 6, 1});
        } else {
            strip(solid, start, end, -0.15f, 0.08f, {1, 1});
            strip(solid, start, end, 0.15f, 0.08f, {1, 1});
            for (int lane = 1; lane < e.lanes_each_way; ++lane)
                for (float off : {-3.5f * static_cast<float>(lane), 3.5f * static_cast<float>(lane)})
                    strip(dashed, start, end, off, 0.08f, {(end - start) / 9, 1});
        }
        const float half = e.asphalt_half_width();
        MeshBuilder& zebra = tile.look(looks_.zebra);
        for (const std::optional<float> at :
             {at_a, at_b ? std::optional{len - *at_b - kZebra} : std::nullopt})
            if (at) strip(zebra, *at, *at + kZebra, 0, half - 0.3f, {1, (2 * half - 0.6f) / 1.2f});
    }

    // Houses stand in gardens, laid on their block's pavement.
    [[nodiscard]] bool residential(int district) const {
        return district >= 0 &&
               plan_.districts[static_cast<std::size_t>(district)].kind == DistrictKind::Residential;
    }

    void building(const Building& b) {
        const float height = static_cast<float>(b.storeys()) * kFloor;
        const Vec2 c = (b.min + b.max) * 0.5f;
        Tile& t = tile_at(c);
        if (t.idle()) {
            ++shaded_;  // shaped in another pass, which sets the bands' heights in the same order
            return;
        }
        const MaterialPtr& wall = looks_.facade(plan_, b.district, b.colour);
        // The ground darkens into the foot of the walls (under a shop front's overhang from
        // its windows). Houses stand in gardens; neighbours' bands are set a hair apart in
        // height where they meet, so one is always drawn over the other.
        const bool in_garden = residential(b.district);
        const float ground = in_garden ? kKerb + 0.02f : kKerb;
        const float lift = 0.01f + 0.004f * static_cast<float>(shaded_++ % 3);
        const Vec2 foot = b.shop_front ? Vec2{0.4f, 0.4f} : Vec2{};
        shade_in(t, in_garden ? Looks::kShadeGrass : Looks::kShadePavement)
            .shade_outline(rectangle(b.min + foot, b.max - foot), ground + lift, 2.0f);
        float base = kKerb;
        if (b.shop_front) {
            // A lit shop window under the first storey, set back under the facade.
            t.look(looks_.shop)
                .sides(b.min + Vec2{0.4f, 0.4f}, b.max - Vec2{0.4f, 0.4f}, base, base + kFloor, true);
            base += kFloor;
        }
        t.look(wall).sides(b.min, b.max, base, height, true);
        t.look(looks_.roof).flat(b.min, b.max, height);
        // Tall buildings get a setback crown, so the skyline is not all flat tops.
        if (height > 60) {
            const Vec2 in{(b.max.x - b.min.x) * 0.18f, (b.max.y - b.min.y) * 0.18f};
            t.look(wall).sides(b.min + in, b.max - in, height, height + 10, true);
            t.look(looks_.roof).flat(b.min + in, b.max - in, height + 10);
            shade_in(t, Looks::kShadeRoof)
                .shade_outline(rectangle(b.min + in, b.max - in), height + 0.01f, 1.2f);
        }
        t.solid_box(b.min, b.max, 0, height);
        const Vec2 wall_far = looks_.far_wall_uv(b.district, b.colour), roof_far = looks_.far_uv(looks_.roof);
        t.far_in(wall_far).sides(b.min, b.max, kKerb, height, false);
        t.far_in(roof_far).flat(b.min, b.max, height);
        if (height > 60) {
            const Vec2 in{(b.max.x - b.min.x) * 0.18f, (b.max.y - b.min.y) * 0.18f};
            t.far_in(wall_far).sides(b.min + in, b.max - in, height, height + 10, false);
            t.far_in(roof_far).flat(b.min + in, b.max - in, height + 10);
        }
    }

    // A wedge: the low edge on the ground at `base`, rising along its yaw.
    void ramp(const Ramp& r) {
        const float rad = r.yaw * 0.0174533f;
        const Vec2 fwd{std::sin(rad), std::cos(rad)}, side{fwd.y, -fwd.x};
        const Vec2 b0{r.base.x, r.base.z};
        const Vec2 l0 = b0 - side * (r.width / 2), r0 = b0 + side * (r.width / 2);
        const Vec2 l1 = l0 + fwd * r.length, r1 = r0 + fwd * r.length;
        Tile& t = tile_at(b0);
        const float top = r.height;
        for (MeshBuilder* m : {&t.look(looks_.ramp), &t.far_in(looks_.far_uv(looks_.ramp))}) {
            m->quad(cross_y(l0, 0), cross_y(l1, top), cross_y(r1, top), cross_y(r0, 0));
            m->quad(cross_y(r1, 0), cross_y(r1, top), cross_y(l1, top), cross_y(l1, 0));
            m->quad(cross_y(r0, 0), cross_y(r1, top), cross_y(r1, 0), cross_y(r0, 0));
            m->quad(cross_y(l0, 0), cross_y(l1, 0), cross_y(l1, top), cross_y(l1, top));
        }
        t.solid_quad(cross_y(l0, 0), cross_y(l1, top), cross_y(r1, top), cross_y(r0, 0));
        t.solid_quad(cross_y(r1, 0), cross_y(r1, top), cross_y(l1, top), cross_y(l1, 0));
    }

    // A humped deck over the canal: each of its two edges rises from a bank to the middle.
    void bridge(const RoadEdge& e) {
        const Vec2 a = city_.nodes[static_cast<std::size_t>(e.a)].position;
        const Vec2 b = city_.nodes[static_cast<std::size_t>(e.b)].position;
        const float half = e.asphalt_half_width() + 1.5f;
        const float x = a.x;
        const float zc = (city_.water_min.y + city_.water_max.y) / 2;
        const bool south = std::max(a.y, b.y) <= zc + 0.5f;
        const float zs[2] = {south ? city_.water_min.y - 4 : zc, south ? zc : city_.water_max.y + 4};
        const float ys[2] = {south ? 0.05f : kBridgeRise, south ? kBridgeRise : 0.05f};
        Tile& t = tile_at({x, (zs[0] + zs[1]) / 2});
        const Vec3 p0{x - half, ys[0], zs[0]}, p1{x + half, ys[0], zs[0]};
        const Vec3 p2{x + half, ys[1], zs[1]}, p3{x - half, ys[1], zs[1]};
        const Vec3 down{0, 1.2f, 0};
        for (MeshBuilder* deck : {&t.look(looks_.concrete), &t.far_in(looks_.far_uv(looks_.concrete))}) {
            deck->quad(p0, p3, p2, p1);
            deck->quad(p1 - down, p2 - down, p3 - down, p0 - down);
        }
        MeshBuilder& rail = t.look(looks_.fence);
        for (float side : {-1.0f, 1.0f}) {
            const float px = x + side * half;
            const Vec3 r0{px, ys[0], zs[0]}, r1{px, ys[1], zs[1]}, up{0, 1.1f, 0};
            rail.quad(r0, r1, r1 + up, r0 + up);
            rail.quad(r1, r0, r0 + up, r1 + up);
            t.solid_quad(r0, r1, r1 + up, r0 + up);
        }
        t.solid_quad(p0, p3, p2, p1);
    }

    // A sea wall with a railing on top where the land ends, the water beyond it.
    // Railings along both banks, open only where a bridge crosses: nothing fished out of the
    // canal could get back up its walls.
    void canal_railings() {
        std::vector<std::pair<float, float>> gaps;
        for (const RoadEdge& e : city_.edges)
            if (e.bridge) {
                const float x = city_.nodes[static_cast<std::size_t>(e.a)].position.x;
                gaps.emplace_back(x - e.asphalt_half_width() - 1.5f, x + e.asphalt_half_width() + 1.5f);
            }
        std::sort(gaps.begin(), gaps.end());
        const float h = plan_.half_size;
        std::vector<std::pair<float, float>> runs;
        float from = -h;
        for (auto [g0, g1] : gaps) {
            if (g0 > from) runs.emplace_back(from, g0);
            from = std::max(from, g1);
        }
        if (from < h) runs.emplace_back(from, h);
        for (float z : {city_.water_min.y, city_.water_max.y})
            for (auto [x0, x1] : runs)
                for (float x = x0; x < x1; x += kCityTile) {
                    const Vec3 p{x, 0, z}, q{std::min(x1, x + kCityTile), 0, z}, up{0, 1.1f, 0};
                    Tile& tile = tile_at({(p.x + q.x) / 2, z});
                    tile.look(looks_.fence).quad(p, q, q + up, p + up);
                    tile.look(looks_.fence).quad(q, p, p + up, q + up);
                    tile.solid_quad(p, q, q + up, p + up);
                }
    }

    void sea_wall() {
        const float h = plan_.half_size;
        const Vec2 c[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        for (int i = 0; i < 4; ++i) {
            const Vec2 a = c[i], b = c[(i + 1) % 4];
            const Vec2 dir = (b - a) * (1 / (b - a).length());
            for (float t = 0; t < 2 * h; t += kCityTile) {
                const Vec2 p = a + dir * t, q = a + dir * std::min(2 * h, t + kCityTile);
                Tile& tile = tile_at((p + q) * 0.5f - Vec2{dir.y, -dir.x} * 5.0f);
                for (auto [u, v] : {std::pair{p, q}, std::pair{q, p}}) {
                    for (MeshBuilder* m :
                         {&tile.look(looks_.concrete), &tile.far_in(looks_.far_uv(looks_.concrete))})
                        m->quad(cross_y(u, 0), cross_y(v, 0), cross_y(v, 1.2f), cross_y(u, 1.2f));
                    tile.look(looks_.fence)
                        .quad(cross_y(u, 1.2f), cross_y(v, 1.2f), cross_y(v, 2.4f), cross_y(u, 2.4f));
                }
                tile.solid_quad(cross_y(p, 0), cross_y(q, 0), cross_y(q, 6), cross_y(p, 6));
                tile.solid_quad(cross_y(q, 0), cross_y(p, 0), cross_y(p, 6), cross_y(q, 6));
            }
        }
    }

    // The meshes are kept for the city's life, so each is cut to its size: grown by doubling
    // while shaped, a mesh's lists hold up to twice what it needs.
    static MeshPtr finished(Mesh&& m) {
        m.vertices.shrink_to_fit();
        m.indices.shrink_to_fit();
        m.compute_bounds();
        m.upload_only = true;  // nothing on the CPU reads a tile's triangles once drawn
        return std::make_shared<const Mesh>(std::move(m));
    }

    void finish_tiles() {
        out_->tiles.resize(tiles_.size());
        for (std::size_t n = 0; n < tiles_.size(); ++n) {
            Tile& t = tiles_[n];
            CityMeshes::TileMeshes& done = out_->tiles[n];
            for (auto& [look, builder] : t.looks)
                if (!builder.empty()) done.looks.push_back(look);
            if (!t.far.empty()) done.far = finished(std::move(t.far.mesh));
            if (!t.solid.indices.empty()) {
                t.solid.vertices.shrink_to_fit();
                t.solid.indices.shrink_to_fit();
                done.solid = std::make_shared<const TriangleMesh>(std::move(t.solid));
            }
        }
    }

    void emit_tiles() {
        auto& lod = s_->create("CityDetail", parent_).add_component<CityLod>();
        lod.city = out_;
        lod.activator = *activator_;
        for (int i = 0; i < per_side_; ++i)
            for (int j = 0; j < per_side_; ++j) {
                const std::size_t n = static_cast<std::size_t>(i * per_side_ + j);
                const CityMeshes::TileMeshes& t = out_->tiles[n];
                GameObject& g = s_->create("CityTile" + std::to_string(i) + "_" + std::to_string(j), parent_);
                CityLod::Tile& entry = lod.tiles.emplace_back();
                entry.index = n;
                const Vec3 c = tile_centre(n);
                entry.min = {c.x - kCityTile / 2, c.z - kCityTile / 2};
                entry.max = {c.x + kCityTile / 2, c.z + kCityTile / 2};
                for (const MaterialPtr& look : t.looks) {
                    if (look == looks_.shade) entry.band = entry.detail.size();
                    auto& r = s_->create(look->name, &g).add_component<MeshRenderer>();
                    r.material = look;
                    entry.detail.emplace_back(r);
                }
                if (t.far) {
                    auto& r = s_->create(looks_.far->name, &g).add_component<MeshRenderer>();
                    r.material = looks_.far;
                    entry.far = r;
                }
                if (t.solid) g.add_component<MeshCollider>().mesh = t.solid;
                if (t.props.empty()) continue;
                GameObject& props = prop_group(n);
                auto& made = props.add_component<CityPropTile>();
                made.city = out_;
                made.tile = n;
                made.activator = *activator_;
                for (auto [look, renderer] :
                     {std::pair{looks_.props, &made.lit}, std::pair{looks_.props_glowing, &made.glowing}}) {
                    auto& r = s_->create(look->name, &props).add_component<MeshRenderer>();
                    r.material = look;
                    *renderer = r;
                }
            }
        // The tiles in full from the first frame are shaped here, with the scene (behind the
        // loader); from then on the city shapes them ahead as the eye moves. Not on a worker
        // while the objects are made: its meshes would stay in a heap of its own, 1 MiB more.
        GameObject* eye = activator_->player.get();
        lod.aim(eye ? eye->get_component<Camera>() : nullptr, eye ? eye->transform().position() : Vec3{});
        const std::vector<std::size_t> near = lod.missing();
        std::vector<std::size_t> indices;
        std::vector<bool> bands;
        for (std::size_t k : near) indices.push_back(lod.tiles[k].index), bands.push_back(lod.tiles[k].bands);
        lod.take(near, shape_detail(out_, indices, bands));
    }

    void part(GameObject& g, Vec3 at, Vec3 size, const MaterialPtr& m, bool cylinder = false) {
        add_visual(*s_, g, at, size, m, cylinder);
    }

    // Props are switched a tile at a time: the activator walks one entry a frame, so a pass
    // over each prop alone would take a minute of riding.
    void props() {
        for (const Prop& p : city_.props)
            out_->tiles[tile_index({p.position.x, p.position.z})].props.push_back(p);
    }

    [[nodiscard]] Vec3 tile_centre(std::size_t tile) const {
        const int i = static_cast<int>(tile) / per_side_, j = static_cast<int>(tile) % per_side_;
        const float h = plan_.half_size;
        return {-h + kCityTile * (static_cast<float>(i) + 0.5f), 0,
                -h + kCityTile * (static_cast<float>(j) + 0.5f)};
    }

    GameObject& prop_group(std::size_t tile) {
        const int i = static_cast<int>(tile) / per_side_, j = static_cast<int>(tile) % per_side_;
        GameObject& g = s_->create("CityProps" + std::to_string(i) + "_" + std::to_string(j), parent_);
        g.transform().set_position(tile_centre(tile));
        auto& far = g.add_component<DisableIfFarAway>();
        far.itemActivatorObject = activator_->game_object();
        far.activationScript = *activator_;
        return g;
    }

    void landmarks() {
        for (const Landmark& l : plan_.landmarks) {
            GameObject& g = s_->create("Landmark_" + l.kind, parent_);
            g.transform().set_position({l.position.x, kKerb, l.position.y});
            if (l.kind == "tower") tower(g);
            if (l.kind == "ferris_wheel") ferris_wheel(g);
            if (l.kind == "stadium") stadium(g);
        }
    }

    void tower(GameObject& g) {
        part(g, {0, 110, 0}, {22, 220, 22}, looks_.facade(plan_, 0, 0));
        part(g, {0, 235, 0}, {12, 30, 12}, looks_.glass);
        part(g, {0, 270, 0}, {1.2f, 40, 1.2f}, looks_.metal, true);
        part(g, {0, 291, 0}, {3, 3, 3}, looks_.beacon);
        auto& box = g.add_component<BoxCollider>();
        box.center = {0, 110, 0};
        box.size = {22, 220, 22};
    }

    void ferris_wheel(GameObject& g) {
        const float r = 28;
        for (float side : {-1.0f, 1.0f}) part(g, {side * 3, r / 2 + 2, 0}, {0.8f, r + 4, 0.8f}, looks_.metal);
        GameObject& wheel = s_->create("WheelRim", &g);
        wheel.transform().set_local_position({0, r + 4, 0});
        for (int i = 0; i < 24; ++i) {
            const float a = static_cast<float>(i) * 15;
            GameObject& spoke = s_->create("Spoke", &wheel);
            spoke.transform().set_local_rotation(Quat::euler(a, 0, 0));
            add_visual(*s_, spoke, {0, r / 2, 0}, {0.3f, r, 0.3f}, looks_.metal);
            add_visual(*s_, spoke, {0, r, 0}, {1.6f, 0.6f, 7.5f}, looks_.fence);
            add_visual(*s_, spoke, {0, r - 2, 0}, {2.2f, 2.2f, 2.2f}, looks_.cars[i % 4]);
        }
        auto& spin = wheel.add_component<RotateHeliWings>();
        spin.MoveRight = true;
        spin.Speed = 6;
        auto& box = g.add_component<BoxCollider>();
        box.center = {0, 4, 0};
        box.size = {8, 8, 8};
    }

    void stadium(GameObject& g) {
        const float r = 34;
        part(g, {0, 0.05f, 0}, {2 * r, 0.1f, 2 * r}, looks_.grass);
        for (int i = 0; i < 20; ++i) {
            const float a = static_cast<float>(i) * 18;
            GameObject& seg = s_->create("StandSegment", &g);
            seg.transform().set_local_rotation(Quat::euler(0, a, 0));
            add_visual(*s_, seg, {0, 9, r}, {11.5f, 18, 4}, looks_.concrete);
            add_visual(*s_, seg, {0, 18.5f, r + 1}, {11.5f, 1, 6}, looks_.cars[1]);
            auto& box = seg.add_component<BoxCollider>();
            box.center = {0, 9, r};
            box.size = {11.5f, 18, 4};
        }
        for (int i = 0; i < 4; ++i) {
            GameObject& mast = s_->create("FloodLight", &g);
            mast.transform().set_local_rotation(Quat::euler(0, 45.0f + 90.0f * static_cast<float>(i), 0));
            add_visual(*s_, mast, {0, 17, r + 6}, {0.8f, 34, 0.8f}, looks_.metal);
            add_visual(*s_, mast, {0, 34, r + 6}, {5, 3, 1}, looks_.lamp);
        }
    }

    const CityPlan& plan_;
    const City& city_;
    std::shared_ptr<CityMeshes> out_;
    Looks& looks_;
    int per_side_;
    std::vector<Tile> tiles_;
    std::vector<std::vector<int>> adjacent_;  // the edges at each node
    std::size_t shaded_ = 0;                  // buildings given a band round their foot so far
    Scene* s_ = nullptr;
    GameObject* parent_ = nullptr;
    ItemActivator* activator_ = nullptr;
};

TileParts shape_detail(const std::shared_ptr<CityMeshes>& city, const std::vector<std::size_t>& tiles,
                       const std::vector<bool>& bands) {
    if (tiles.empty()) return {};
    return CityScene(city->plan, *city->city, city).shape_tiles(tiles, bands);
}

}  // namespace

bool city_shaping(const Scene& s) {
    const GameObject* g = s.find("CityDetail");
    const CityLod* lod = g ? g->get_component<CityLod>() : nullptr;
    return lod && lod->shaping();
}

namespace {

std::mutex& prepared_mutex() {
    static std::mutex m;
    return m;
}
// Made ahead for the next build; taken by it, so that the meshes live no longer than a city.
std::shared_ptr<CityMeshes>& prepared() {
    static std::shared_ptr<CityMeshes> p;
    return p;
}
std::uint64_t prepared_for = 0;  // the hash of the city they were made for
bool built_one = false;          // work ahead that comes too late is left undone

}  // namespace

void prepare_city(const CityPlan& plan) {
    std::lock_guard lock(prepared_mutex());
    const City& city = generated_city(plan);
    if (built_one || (prepared() && prepared_for == city.hash())) return;
    auto meshes = std::make_shared<CityMeshes>(plan, city);
    CityScene(plan, city, meshes).shape();
    prepare_meshes(meshes->solids());
    prepared() = std::move(meshes);
    prepared_for = city.hash();
}

void build_city_scene(Scene& s, GameObject& parent, const CityPlan& plan, const City& city,
                      ItemActivator& activator) {
    std::shared_ptr<CityMeshes> meshes;
    {
        std::lock_guard lock(prepared_mutex());
        if (prepared() && prepared_for == city.hash()) meshes = std::move(prepared());
        prepared() = nullptr;
        prepared_for = 0;
        built_one = true;
    }
    const bool grow_solids = !meshes;
    if (!meshes) {
        meshes = std::make_shared<CityMeshes>(plan, city);
        CityScene(plan, city, meshes).shape();
    }
    CityScene(plan, city, meshes).emit(s, parent, activator);
    // Growing them was most of the ride's first frame; its colliders wait only for what is not
    // grown by the time the scene has been readied. The work starts the frame after this one:
    // beside the rest of this build it slowed that by as much as it saved, both threads taking
    // fresh memory at once.
    if (grow_solids)
        s.engine().main_thread().post([weak = std::weak_ptr<CityMeshes>(meshes)] {
            if (auto m = weak.lock())
                m->solids_ahead =
                    std::async(std::launch::async, [solids = m->solids()] { prepare_meshes(solids); });
        });
}

}  // namespace pc
