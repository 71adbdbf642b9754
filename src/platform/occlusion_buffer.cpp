#include "platform/occlusion_buffer.hpp"

#include "platform/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pc {
namespace {

constexpr float kEmpty = std::numeric_limits<float>::max();
// Polygons with more corners are left out (which only ever keeps objects).
constexpr int kMaxPolygon = 64;

struct Clip {
    float x, y, z, w;
};

Clip to_clip(const Mat4& m, Vec3 p) {
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3),
            m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3)};
}

}  // namespace

void OcclusionBuffer::begin(const Mat4& view_projection, int width, int height) {
    view_projection_ = view_projection;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    depth_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kEmpty);
}

void OcclusionBuffer::add_occluder(const Mesh& mesh, const Mat4& model) {
    const Mat4 m = view_projection_ * model;
    const float hw = 0.5f * static_cast<float>(width_), hh = 0.5f * static_cast<float>(height_);
    projected_.resize(mesh.vertices.size());
    in_front_.assign(mesh.vertices.size(), false);
    bool all_in_front = true;
    float nearest_w = kEmpty, farthest_w = 0;
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        Clip c = to_clip(m, mesh.vertices[i].position);
        // In front of the near plane (or behind the eye) the projection folds over.
        if (!(c.w > 0) || !(c.z >= -c.w)) {
            all_in_front = false;
            continue;
        }
        nearest_w = std::min(nearest_w, c.w);
        farthest_w = std::max(farthest_w, c.w);
        float inv = 1 / c.w;
        projected_[i] = {(c.x * inv + 1) * hw, (c.y * inv + 1) * hh, c.z * inv};
        in_front_[i] = true;
    }
    if (mesh.convex && all_in_front) {
        add_outline(projected_);
        // The outline's one depth is a fair stand-in unless the mesh reaches much nearer than
        // its far end (a long wall seen along its length); then its faces go in as well.
        if (farthest_w < 2 * nearest_w) return;
    }
    const auto n = static_cast<std::uint32_t>(mesh.vertices.size());
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a < n && b < n && c < n && in_front_[a] && in_front_[b] && in_front_[c])
            add_triangle(projected_[a], projected_[b], projected_[c]);
    }
}

void OcclusionBuffer::add_triangle(ScreenPoint a, ScreenPoint b, ScreenPoint c) {
    // Clockwise on screen (negative area with y up) faces the eye; the rest is culled as the
    // renderer culls it.
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (!(area < 0) || !std::isfinite(area)) return;
    std::swap(b, c);
    area = -area;
    // Depth is affine across the screen for a flat triangle.
    float gx = ((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) / area;
    float gy = ((c.z - a.z) * (b.x - a.x) - (b.z - a.z) * (c.x - a.x)) / area;
    const ScreenPoint points[3] = {a, b, c};
    fill_convex(points, 3, {a.x, a.y, a.z, gx, gy, std::max({a.z, b.z, c.z})});
}

// The outline of a convex mesh is the convex hull of its projected corners, and every point of
// the mesh is no farther than its farthest corner.
void OcclusionBuffer::add_outline(const std::vector<ScreenPoint>& points) {
    if (points.size() < 3) return;
    hull_ = points;
    std::sort(hull_.begin(), hull_.end(), [](const ScreenPoint& p, const ScreenPoint& q) {
        return p.x < q.x || (p.x == q.x && p.y < q.y);
    });
    float farthest = -kEmpty;
    for (const ScreenPoint& p : hull_) farthest = std::max(farthest, p.z);
    // Andrew's monotone chain: the lower then the upper half, anticlockwise.
    auto turn = [](const ScreenPoint& o, const ScreenPoint& p, const ScreenPoint& q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    std::vector<ScreenPoint> chain(2 * hull_.size());
    std::size_t k = 0;
    for (const ScreenPoint& p : hull_) {
        while (k >= 2 && turn(chain[k - 2], chain[k - 1], p) <= 0) --k;
        chain[k++] = p;
    }
    for (std::size_t i = hull_.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(chain[k - 2], chain[k - 1], hull_[i]) <= 0) --k;
        chain[k++] = hull_[i];
    }
    if (k < 4) return;  // fewer than three corners: nothing of area
    fill_convex(chain.data(), static_cast<int>(k - 1), {0, 0, farthest, 0, 0, farthest});
}

void OcclusionBuffer::fill_convex(const ScreenPoint* points, int count, const DepthPlane& depth) {
    if (count > kMaxPolygon || !std::isfinite(depth.z + depth.gx + depth.gy + depth.farthest)) return;
    float min_x = kEmpty, max_x = -kEmpty, min_y = kEmpty, max_y = -kEmpty;
    for (int k = 0; k < count; ++k) {
        min_x = std::min(min_x, points[k].x);
        max_x = std::max(max_x, points[k].x);
        min_y = std::min(min_y, points[k].y);
        max_y = std::max(max_y, points[k].y);
    }
    // Only cells wholly inside: [i, i + 1] x [j, j + 1] within the polygon's bounds.
    auto cells = [](float lo, float hi, int size, int& first, int& last) {
        first = static_cast<int>(std::ceil(std::clamp(lo, 0.0f, static_cast<float>(size))));
        last = static_cast<int>(std::floor(std::clamp(hi, 0.0f, static_cast<float>(size)))) - 1;
        return first <= last;
    };
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    if (!cells(min_x, max_x, width_, i0, i1) || !cells(min_y, max_y, height_, j0, j1)) return;

    // Edges as a x + b y + c, positive inside; a cell is wholly on the inner side when the
    // value at its centre is at least half a cell of each slope.
    struct Edge {
        float a, b, c;
    };
    Edge edges[kMaxPolygon];
    for (int k = 0; k < count; ++k) {
        const ScreenPoint& p = points[k];
        const ScreenPoint& q = points[(k + 1) % count];
        float ea = p.y - q.y, eb = q.x - p.x;
        edges[k] = {ea, eb, -(ea * p.x + eb * p.y) - 0.5f * (std::abs(ea) + std::abs(eb))};
    }
    // The largest depth over a cell is at its centre plus half a cell of each slope.
    const float spread = 0.5f * (std::abs(depth.gx) + std::abs(depth.gy));

    // Row by row, the cells inside every edge form one run.
    for (int j = j0; j <= j1; ++j) {
        float y = static_cast<float>(j) + 0.5f;
        float lo = static_cast<float>(i0), hi = static_cast<float>(i1);
        for (int k = 0; k < count; ++k) {
            const Edge& e = edges[k];
            // a (i + 0.5) + v >= 0 on the inner side.
            float v = e.b * y + e.c + 0.5f * e.a;
            if (e.a > 0)
                lo = std::max(lo, std::ceil(std::min(-v / e.a, hi + 1)));
            else if (e.a < 0)
                hi = std::min(hi, std::floor(std::max(-v / e.a, lo - 1)));
            else if (v < 0)
                hi = lo - 1;
        }
        if (!(lo <= hi)) continue;
        float* row = &depth_[static_cast<std::size_t>(j) * static_cast<std::size_t>(width_)];
        float z0 = depth.z + depth.gy * (y - depth.y) + spread;
        for (int i = static_cast<int>(lo), last = static_cast<int>(hi); i <= last; ++i) {
            float x = static_cast<float>(i) + 0.5f;
            row[i] = std::min(row[i], std::min(z0 + depth.gx * (x - depth.x), depth.farthest));
        }
    }
}

bool OcclusionBuffer::visible(const Aabb& box) const {
    if (depth_.empty()) return true;
    float min_x = kEmpty, max_x = -kEmpty, min_y = kEmpty, max_y = -kEmpty, nearest = kEmpty;
    for (int k = 0; k < 8; ++k) {
        Vec3 p{k & 1 ? box.max.x : box.min.x, k & 2 ? box.max.y : box.min.y, k & 4 ? box.max.z : box.min.z};
        Clip c = to_clip(view_projection_, p);
        // A box reaching behind the eye is too close to judge from its corners.
        if (!(c.w > 0)) return true;
        float inv = 1 / c.w;
        float x = (c.x * inv + 1) * 0.5f * static_cast<float>(width_);
        float y = (c.y * inv + 1) * 0.5f * static_cast<float>(height_);
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
        nearest = std::min(nearest, c.z * inv);
    }
    if (!std::isfinite(min_x + max_x + min_y + max_y + nearest)) return true;
    if (max_x < 0 || max_y < 0 || min_x >= static_cast<float>(width_) || min_y >= static_cast<float>(height_))
        return false;
    // Every cell the box's outline overlaps, edges included.
    auto cell = [](float v, int size) {
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(size - 1)));
    };
    int i0 = cell(min_x, width_), i1 = cell(max_x, width_), j0 = cell(min_y, height_),
        j1 = cell(max_y, height_);
    // Most boxes tested are hidden, so whole rows are read without stopping early (which lets
    // the compiler use vector compares).
    for (int j = j0; j <= j1; ++j) {
        const float* row = &depth_[static_cast<std::size_t>(j) * static_cast<std::size_t>(width_)];
        bool seen = false;
        for (int i = i0; i <= i1; ++i) seen |= row[i] > nearest;
        if (seen) return true;
    }
    return false;
}

}  // namespace pc
