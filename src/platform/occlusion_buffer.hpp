#pragma once

#include "platform/frustum.hpp"
#include "platform/matrix.hpp"

#include <vector>

namespace pc {

struct Mesh;

// A coarse depth buffer on the CPU for dropping objects that nearer surfaces hide, so that
// the rasteriser never sees them. Surfaces go in near to far and are tested as they come. A
// cell takes a triangle only where the triangle covers the whole cell, and then at the
// farthest depth the triangle has in it; a box counts as hidden only when every cell it could
// touch holds something nearer than the box's nearest corner. Every approximation therefore
// keeps a hidden object rather than dropping a visible one.
class OcclusionBuffer {
public:
    // Empties the buffer for a view. `view_projection` maps world space to clip space as
    // OpenGL does (depth -1..1 between the near and far planes).
    void begin(const Mat4& view_projection, int width, int height);

    // Adds what `mesh` placed by `model` hides: its triangles that face the eye (those that
    // wind clockwise on screen, as the renderer draws them), and for a convex mesh its whole
    // outline at its farthest depth, which also covers the cells along its edges that no single
    // triangle covers whole (a convex mesh not much deeper than it is far away goes in by its
    // outline alone). Triangles reaching in front of the near plane are left out.
    void add_occluder(const Mesh& mesh, const Mat4& model);

    // False only when the box is certainly hidden behind what has been added so far, or lies
    // wholly off the screen.
    [[nodiscard]] bool visible(const Aabb& box) const;

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

private:
    struct ScreenPoint {
        float x, y, z;  // cells from the bottom left; depth as a depth buffer holds it
    };
    // Depth over the screen: z at (x, y), changing by gx and gy a cell, never beyond `farthest`.
    struct DepthPlane {
        float x, y, z, gx, gy, farthest;
    };
    // Fills the cells wholly inside a convex polygon given anticlockwise.
    void fill_convex(const ScreenPoint* points, int count, const DepthPlane& depth);
    void add_triangle(ScreenPoint a, ScreenPoint b, ScreenPoint c);
    void add_outline(const std::vector<ScreenPoint>& points);

    Mat4 view_projection_;
    int width_ = 0, height_ = 0;
    std::vector<float> depth_;  // rows from the bottom; the largest float where nothing is
    std::vector<ScreenPoint> projected_, hull_;
    std::vector<bool> in_front_;
};

}  // namespace pc
