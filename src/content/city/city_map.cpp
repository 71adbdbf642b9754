/*
 * Paints a top-down picture of a city into an RGBA texture and keeps the latest one for reuse. A
 * canvas turns world metres into pixels and blends rectangles and smoothed lines into the
 * texture's bytes. Layers go on from the bottom up, so a later one covers an earlier one: ground,
 * blocks, parks, buildings, water, then roads. Callers of the kept map share a single slot behind
 * a lock, and a change of city, extent, size or colours bakes it anew.
 */
#include "content/city/city_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

namespace pc {
namespace {

// Holds the texture by reference, so the texture must outlive it and have its width set first. One
// scale, taken from the width, serves both axes: 400 pixels over a half size of 100 m gives 2
// pixels a metre, and the world's origin lands on (200, 200).
class MapCanvas {
public:
    MapCanvas(Texture& t, float half_size)
        : t_(t), half_(half_size), per_metre_(static_cast<float>(t.width) / (2 * half_size)) {}

    // Pixel space: x right from the west edge, y down from the north edge, both in pixels.
    [[nodiscard]] Vec2 to_pixels(Vec2 world) const {
        return {(world.x + half_) * per_metre_, (half_ - world.y) * per_metre_};
    }
    [[nodiscard]] float per_metre() const { return per_metre_; }

    void fill(Color c) {
        const std::uint8_t px[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
        for (std::size_t i = 0; i < t_.rgba.size(); i += 4) std::copy(px, px + 4, t_.rgba.begin() + i);
    }

    // An x/z rectangle of the world; pixels whose centres it holds.
    void rect(Vec2 min, Vec2 max, Color c) {
        // World y grows north but pixel y grows down, so the top left corner pairs min.x with
        // max.y.
        const Vec2 a = to_pixels({min.x, max.y}), b = to_pixels({max.x, min.y});
        // Rounded edges pick pixels by their centres: 2.4 to 5.6 covers pixels 2 to 5. Rectangles
        // sharing an edge round it alike, so no gap shows between them.
        const int x0 = clampx(std::lround(a.x)), x1 = clampx(std::lround(b.x));
        const int y0 = clampy(std::lround(a.y)), y1 = clampy(std::lround(b.y));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) blend(x, y, c, 1);
    }

    // A thick line from a to b (world), its edges smoothed over a pixel.
    void line(Vec2 wa, Vec2 wb, float half_width_m, Color c) {
        const Vec2 a = to_pixels(wa), b = to_pixels(wb);
        const float hw = half_width_m * per_metre_;
        const int x0 = clampx(static_cast<long>(std::floor(std::min(a.x, b.x) - hw - 1)));
        const int x1 = clampx(static_cast<long>(std::ceil(std::max(a.x, b.x) + hw + 1)));
        const int y0 = clampy(static_cast<long>(std::floor(std::min(a.y, b.y) - hw - 1)));
        const int y1 = clampy(static_cast<long>(std::ceil(std::max(a.y, b.y) + hw + 1)));
        const Vec2 ab = b - a;
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                const Vec2 ap = p - a;
                // The nearest point stays within the segment, which rounds the line's ends and
                // closes the joints at bends. A segment of no length becomes a dot instead of
                // dividing by zero.
                const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0;
                const float d = (p - (a + ab * t)).length();
                // With a half width of 2 pixels, cover is full at distance 1.5, half at 2 and none
                // from 2.5 on.
                const float cover = std::clamp(hw + 0.5f - d, 0.0f, 1.0f);
                if (cover > 0) blend(x, y, c, cover);
            }
    }

private:
    static std::uint8_t byte(float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    }
    // The width itself is allowed, as the loops use the result as an exclusive end; shapes wholly
    // off the map give empty loops.
    [[nodiscard]] int clampx(long v) const { return static_cast<int>(std::clamp<long>(v, 0, t_.width)); }
    [[nodiscard]] int clampy(long v) const { return static_cast<int>(std::clamp<long>(v, 0, t_.height)); }

    void blend(int x, int y, Color c, float cover) {
        std::uint8_t* px = &t_.rgba[(static_cast<std::size_t>(y) * t_.width + x) * 4];
        const float k = cover * c.a;
        if (k >= 1) {
            px[0] = byte(c.r), px[1] = byte(c.g), px[2] = byte(c.b), px[3] = 255;
            return;
        }
        const float src[4] = {c.r, c.g, c.b, 1};
        for (int i = 0; i < 4; ++i) px[i] = byte(px[i] / 255.0f * (1 - k) + src[i] * k);
    }

    Texture& t_;
    float half_;
    float per_metre_;
};

}  // namespace

Texture bake_city_map(const City& city, float half_size, int size, const CityMapLook& look) {
    Texture t;
    // Written as a negation so that a NaN half size is refused too; the caller then gets an empty
    // texture.
    if (size <= 0 || !(half_size > 0)) return t;
    t.width = t.height = size;
    t.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    MapCanvas c(t, half_size);
    c.fill(look.ground);
    for (const Area& a : city.blocks) c.rect(a.min, a.max, look.block);
    for (const Area& a : city.parks) c.rect(a.min, a.max, look.park);
    for (const Building& b : city.buildings) c.rect(b.min, b.max, look.building);
    c.rect(city.water_min, city.water_max, look.water);
    // The larger roads over the smaller where they meet.
    for (RoadKind kind : {RoadKind::Street, RoadKind::Avenue, RoadKind::Ring}) {
        const Color colour = kind == RoadKind::Ring     ? look.ring
                             : kind == RoadKind::Avenue ? look.avenue
                                                        : look.street;
        for (const RoadEdge& e : city.edges) {
            if (e.kind != kind || e.a < 0 || e.b < 0 || static_cast<std::size_t>(e.a) >= city.nodes.size() ||
                static_cast<std::size_t>(e.b) >= city.nodes.size())
                continue;
            c.line(city.nodes[e.a].position, city.nodes[e.b].position,
                   e.asphalt_half_width() + kCityMapRoadMargin, colour);
        }
    }
    t.version = 1;
    t.mipmaps = false;     // drawn on the HUD, magnified
    t.upload_only = true;  // kept for the process's life, so only the GPU's copy stays
    t.low_colour = true;   // a few opaque colours
    return t;
}

// The lock is held while baking, so a second caller with the same arguments waits and gets the
// finished map. With one slot, alternating between two looks or sizes bakes on every call.
TexturePtr city_map(const City& city, float half_size, int size, const CityMapLook& look) {
    // One map kept: a worker may be drawing it ahead of the scene that asks for it.
    static std::mutex busy;
    std::lock_guard lock(busy);
    struct Kept {
        std::uint64_t city = 0;
        float half_size = 0;
        int size = 0;
        CityMapLook look;
        TexturePtr map;
    };
    static Kept kept;
    const std::uint64_t key = city.hash();
    if (kept.map && kept.city == key && kept.half_size == half_size && kept.size == size && kept.look == look)
        return kept.map;
    kept = {key, half_size, size, look,
            std::make_shared<Texture>(bake_city_map(city, half_size, size, look))};
    return kept.map;
}

}  // namespace pc
