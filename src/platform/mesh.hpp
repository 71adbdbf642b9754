#pragma once

#include "platform/math.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

// Triangles in local space. The outward side of a triangle (a, b, c) is cross(b - a, c - a).
// Meshes are shared between renderers: the renderer batches by mesh identity, so a city of
// boxes should share one box.
struct Mesh {
    // Mutable only so that a renderer may drop them from a shared mesh marked `upload_only`.
    mutable std::vector<Vertex> vertices;
    mutable std::vector<std::uint32_t> indices;
    Vec3 bounds_min, bounds_max;
    // Closed and convex (the box, sphere and cylinder primitives): whatever lies in its outline
    // on screen and beyond its farthest point is hidden by it.
    bool convex = false;
    // Nothing outside the renderer reads this mesh's triangles once it is handed to the scene
    // (a merged block of scenery): a renderer that draws from a GPU copy drops the vertices
    // and indices after the upload unless it reads them itself. Bounds stay. Leave it off for
    // a mesh that is copied, merged or inspected later.
    bool upload_only = false;

    void compute_bounds();
    [[nodiscard]] bool valid() const;
    // Frees the vertices and indices of an `upload_only` mesh; for the renderer that holds
    // its GPU copy, on the thread that draws.
    void drop_cpu_copy() const;
};

using MeshPtr = std::shared_ptr<const Mesh>;

namespace meshes {

// Shared unit primitives, centred on the origin (the plane lies in x/z, facing up).
[[nodiscard]] MeshPtr box();
[[nodiscard]] MeshPtr plane();
[[nodiscard]] MeshPtr sphere();
[[nodiscard]] MeshPtr cylinder();

[[nodiscard]] Mesh make_box(Vec3 size);
[[nodiscard]] Mesh make_plane(float width, float depth);
[[nodiscard]] Mesh make_sphere(float radius, int rings, int segments);
[[nodiscard]] Mesh make_cylinder(float radius, float height, int segments);

// Wavefront OBJ text: v, vt, vn and f (triangles or polygons, 1-based or negative indices).
// Returns null and fills `error` on malformed input. Flat normals are made when none are given.
[[nodiscard]] MeshPtr parse_obj(std::string_view text, std::string& error);
// Reads an OBJ file; logs the reason and returns null when it cannot.
[[nodiscard]] MeshPtr load_obj_file(const std::string& path);

}  // namespace meshes
}  // namespace pc
