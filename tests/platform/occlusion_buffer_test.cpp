/*
 * Tests a buffer that finds boxes hidden behind others. A test calls begin with the view and the
 * grid size, adds occluder meshes with their transforms, then asks visible about world-space
 * boxes. The error allowed is one-sided: calling a hidden box visible merely costs drawing, while
 * hiding one that shows would make it vanish. Hand-made cases fix the edges of that rule, and
 * random scenes compare the buffer with ray casting.
 */
#include "platform/occlusion_buffer.hpp"

#include "platform/mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

namespace pc {
namespace {

constexpr int kW = 160, kH = 90;

// An eye at the origin looking down +z, as the renderer's cameras do.
Mat4 view_projection() {
    return Mat4::perspective(60, static_cast<float>(kW) / kH, 0.3f, 400) *
           Mat4::view({0, 0, 0}, Quat::identity());
}

// Scales the unit box about its own centre, so with the same arguments it fills the space that
// box_at describes.
Mat4 placed(Vec3 centre, Vec3 size) { return Mat4::trs(centre, Quat::identity(), size); }

Aabb box_at(Vec3 centre, Vec3 size) { return {centre - size * 0.5f, centre + size * 0.5f}; }

struct Case {
    const char* name;
    Vec3 centre;
    Vec3 size;
    bool visible;
};

class OcclusionBehindAWall : public ::testing::TestWithParam<Case> {};

// A wall 10 wide and 6 high, 10 ahead, fills the middle of the view.
TEST_P(OcclusionBehindAWall, BoxIsHiddenOnlyWhenTheWallCoversAllOfIt) {
    OcclusionBuffer buffer;
    buffer.begin(view_projection(), kW, kH);
    buffer.add_occluder(*meshes::box(), placed({0, 0, 10}, {10, 6, 1}));
    const Case& c = GetParam();
    EXPECT_EQ(buffer.visible(box_at(c.centre, c.size)), c.visible);
}

// The wall's near face is at z = 9.5 and reaches x = 5, a slope of 5 / 9.5 = 0.526. The box just
// past the edge reaches 5.9 / 10.7 = 0.551, so a strip of it shows. A box outside the view also
// counts as not visible: its slope is about 5, and the view ends near 1.03.
INSTANTIATE_TEST_SUITE_P(
    Cases, OcclusionBehindAWall,
    ::testing::Values(Case{"StraightBehind", {0, 0, 20}, {2, 2, 2}, false},
                      Case{"FarBehind", {0, 0, 300}, {20, 20, 20}, false},
                      Case{"InFront", {0, 0, 5}, {1, 1, 1}, true},
                      Case{"PokingThroughTheWall", {0, 0, 10}, {1, 1, 3}, true},
                      Case{"BehindButWiderThanTheWall", {0, 0, 20}, {30, 1, 1}, true},
                      Case{"BehindAndJustPastTheEdge", {5.6f, 0, 11}, {0.6f, 0.6f, 0.6f}, true},
                      Case{"BehindAndAboveTheTop", {0, 8, 20}, {1, 1, 1}, true},
                      Case{"ReachingBehindTheEye", {0, 0, 0}, {1, 1, 30}, true},
                      Case{"WhollyOffScreen", {100, 0, 20}, {1, 1, 1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OcclusionBuffer, AnEmptyBufferHidesNothing) {
    OcclusionBuffer buffer;
    // Asked before begin, so there is no view to test against and the answer has to be visible.
    EXPECT_TRUE(buffer.visible(box_at({0, 0, 20}, {1, 1, 1})));
    buffer.begin(view_projection(), kW, kH);
    EXPECT_TRUE(buffer.visible(box_at({0, 0, 20}, {1, 1, 1})));
}

// The renderer culls faces turned away from the eye, so they cannot hide anything either.
TEST(OcclusionBuffer, APlaneSeenFromItsBackHidesNothing) {
    Mesh wall = meshes::make_plane(10, 10);
    // The plane's face looks along up. The -90 turn points it to -z, at the eye; the 90 turn
    // points it away.
    for (const Quat& turn : {Quat::euler(-90, 0, 0), Quat::euler(90, 0, 0)}) {
        OcclusionBuffer buffer;
        buffer.begin(view_projection(), kW, kH);
        buffer.add_occluder(wall, Mat4::trs({0, 0, 10}, turn, Vec3::one()));
        bool faces_eye = dot(turn * Vec3::up(), Vec3{0, 0, -1}) > 0;
        // Off the plane's diagonal, where its two triangles each cover whole cells.
        EXPECT_EQ(buffer.visible(box_at({3.5f, 0, 20}, {0.5f, 0.5f, 0.5f})), !faces_eye);
    }
}

TEST(OcclusionBuffer, BadInputNeitherCrashesNorHides) {
    OcclusionBuffer buffer;
    buffer.begin(view_projection(), kW, kH);
    Mesh broken;
    broken.vertices = {{{0, 0, 0}, {}, {}}, {{1, 0, 0}, {}, {}}};
    broken.indices = {0, 1, 7, 0, 1};  // an index past the vertices and a cut-off triangle
    buffer.add_occluder(broken, placed({0, 0, 10}, {10, 10, 10}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    buffer.add_occluder(*meshes::box(), placed({nan, 0, 10}, {10, 10, 1}));
    EXPECT_TRUE(buffer.visible(box_at({0, 0, 20}, {1, 1, 1})));
    // Bounds that are not numbers cannot prove a box hidden, so it counts as visible.
    EXPECT_TRUE(buffer.visible(box_at({nan, 0, 20}, {1, 1, 1})));
}

// Ray-cast truth for random scenes: whenever a ray through the view hits a box before any
// occluder, the buffer must call that box visible. Rays are four times denser than cells.
constexpr int kRays = 4;

// Clips a ray from the origin against the three pairs of box planes and returns where it enters,
// or -1 for a miss. The result is in multiples of dir; the caller gives dir.z = 1, so it equals
// the depth z. A box around the origin gives 0.
float ray_hit(Vec3 dir, const Aabb& b) {
    float t0 = 0, t1 = std::numeric_limits<float>::max();
    for (int k = 0; k < 3; ++k) {
        float d = k == 0 ? dir.x : k == 1 ? dir.y : dir.z;
        float lo = k == 0 ? b.min.x : k == 1 ? b.min.y : b.min.z;
        float hi = k == 0 ? b.max.x : k == 1 ? b.max.y : b.max.z;
        // A ray parallel to this pair of planes misses unless the origin lies between them, and
        // then the pair sets no limit. Dividing by such a tiny d would give useless bounds.
        if (std::abs(d) < 1e-9f) {
            if (lo > 0 || hi < 0) return -1;
            continue;
        }
        float a = lo / d, c = hi / d;
        // A negative d meets the far plane first: lo 2, hi 4, d -1 gives -2 and -4, which must
        // swap so that a is the entry.
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
    }
    return t0 <= t1 ? t0 : -1;
}

TEST(OcclusionBuffer, NeverHidesABoxThatARayCanSee) {
    std::mt19937 rng(1234);
    // A centre at z = 4 with a size of 9 starts at z = -0.5, so a box can cross the near plane and
    // even the eye.
    std::uniform_real_distribution<float> x(-25, 25), y(-8, 8), z(4, 80), size(0.3f, 9);
    const Mat4 vp = view_projection();
    const float ty = std::tan(30 * kDeg2Rad), tx = ty * static_cast<float>(kW) / kH;
    // 40 scenes of 30 targets make 1200 queries. The count keeps a buffer that calls everything
    // visible from passing.
    int hidden = 0;
    for (int scene = 0; scene < 40; ++scene) {
        std::vector<Aabb> occluders, targets;
        for (int i = 0; i < 12; ++i)
            occluders.push_back(box_at({x(rng), y(rng), z(rng)}, {size(rng), size(rng), size(rng)}));
        for (int i = 0; i < 30; ++i)
            targets.push_back(box_at({x(rng), y(rng), z(rng)}, {size(rng), size(rng), size(rng)}));
        std::sort(occluders.begin(), occluders.end(),
                  [](const Aabb& a, const Aabb& b) { return a.min.z < b.min.z; });
        OcclusionBuffer buffer;
        buffer.begin(vp, kW, kH);
        for (const Aabb& o : occluders)
            buffer.add_occluder(*meshes::box(), placed(o.center(), o.max - o.min));
        for (const Aabb& t : targets) {
            // Rays only where the box can be: inside its outline on screen.
            int x0 = 0, x1 = kW * kRays, y0 = 0, y1 = kH * kRays;
            // Dividing by z gives a screen outline only for a box wholly past the near plane; for
            // others the full grid of rays is tried.
            if (t.min.z > 0.3f) {
                // The outermost slope can come from either end: over z 5 to 10, min.x = -4 is
                // lowest at the near end (-0.8), but min.x = 4 at the far end (0.4).
                float lo_x = std::min(t.min.x / t.min.z, t.min.x / t.max.z),
                      hi_x = std::max(t.max.x / t.min.z, t.max.x / t.max.z);
                float lo_y = std::min(t.min.y / t.min.z, t.min.y / t.max.z),
                      hi_y = std::max(t.max.y / t.min.z, t.max.y / t.max.z);
                // Maps a slope to a ray index: -tan_half gives 0, 0 gives n / 2, tan_half gives n.
                auto ray = [](float tan_v, float tan_half, int n) {
                    return std::clamp(static_cast<int>((tan_v / tan_half + 1) * 0.5f * static_cast<float>(n)),
                                      0, n);
                };
                x0 = ray(lo_x, tx, kW * kRays);
                // One more, since the loop stops before x1 and the ray holding the edge must be
                // tried.
                x1 = std::min(ray(hi_x, tx, kW * kRays) + 1, kW * kRays);
                y0 = ray(lo_y, ty, kH * kRays);
                y1 = std::min(ray(hi_y, ty, kH * kRays) + 1, kH * kRays);
            }
            bool seen = false;
            for (int py = y0; py < y1 && !seen; ++py)
                for (int px = x0; px < x1 && !seen; ++px) {
                    Vec3 dir{((static_cast<float>(px) + 0.5f) / (kW * kRays) * 2 - 1) * tx,
                             ((static_cast<float>(py) + 0.5f) / (kH * kRays) * 2 - 1) * ty, 1};
                    float hit = ray_hit(dir, t);
                    // 400 is the far plane of view_projection, so a hit beyond it is outside the
                    // view.
                    if (hit < 0 || hit > 400) continue;
                    seen = std::none_of(occluders.begin(), occluders.end(), [&](const Aabb& o) {
                        float h = ray_hit(dir, o);
                        return h >= 0 && h < hit;
                    });
                }
            // Checked in one direction: a box that no ray reaches may still be called visible, as
            // the buffer may be cautious and rays can miss a thin sliver.
            if (seen) {
                EXPECT_TRUE(buffer.visible(t)) << "scene " << scene;
            }
            if (!buffer.visible(t)) ++hidden;
        }
    }
    // The scenes are dense enough for the buffer to hide a tenth of the boxes.
    EXPECT_GT(hidden, 100);
}

}  // namespace
}  // namespace pc
