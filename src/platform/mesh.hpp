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
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    Vec3 bounds_min, bounds_max;
    // Closed and convex (the box, sphere and cylinder primitives): whatever lies in its outline
    // on screen and beyond its farthest point is hidden by it.
    bool convex = false;

    void compute_bounds();
    [[nodiscard]] bool valid() const;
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
