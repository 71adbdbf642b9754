/*
 * Builds triangle meshes from formulas or from OBJ text and keeps their bounds. The shape builders
 * fill a local Mesh, wind each triangle so that its cross product points outward, and compute the
 * bounds last, since bounds do not follow later vertex changes. The parser gathers positions,
 * normals and coordinates line by line, and each face copies what it names into the mesh.
 */
#include "platform/mesh.hpp"

#include "platform/log.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace pc {

// Takes in each vertex, whether or not an index uses it. An empty mesh gets zero bounds, since
// front() needs at least one vertex.
void Mesh::compute_bounds() {
    if (vertices.empty()) {
        bounds_min = bounds_max = {};
        return;
    }
    bounds_min = bounds_max = vertices.front().position;
    for (const Vertex& v : vertices) {
        bounds_min = {std::min(bounds_min.x, v.position.x), std::min(bounds_min.y, v.position.y),
                      std::min(bounds_min.z, v.position.z)};
        bounds_max = {std::max(bounds_max.x, v.position.x), std::max(bounds_max.y, v.position.y),
                      std::max(bounds_max.z, v.position.z)};
    }
}

// Requires at least one triangle, whole triples and indices inside the vertex list. A mesh emptied
// by drop_cpu_copy therefore gives false.
bool Mesh::valid() const {
    if (indices.empty() || indices.size() % 3 != 0) return false;
    for (auto i : indices)
        if (i >= vertices.size()) return false;
    return true;
}

void Mesh::drop_cpu_copy() const {
    if (!upload_only) return;
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity. The lists are mutable, so this works on a const mesh.
    std::vector<Vertex>().swap(vertices);
    std::vector<std::uint32_t>().swap(indices);
}

namespace meshes {
namespace {

// One flat quad from four corners in order around its outward side.
void add_quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    // The normal comes from the first three corners, so all four must lie in one plane. Each quad
    // gets vertices of its own, which keeps edges sharp. With base 4 the indices are 4, 5, 6, 4,
    // 6, 7.
    Vec3 n = cross(b - a, c - a).normalized();
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0, 0}});
    m.vertices.push_back({b, n, {0, 1}});
    m.vertices.push_back({c, n, {1, 1}});
    m.vertices.push_back({d, n, {1, 0}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

Mesh make_box(Vec3 s) {
    Vec3 h = s * 0.5f;
    Mesh m;
    // Each face's corners wind so that cross(b - a, c - a) points out of the box.
    add_quad(m, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z});  // -z
    add_quad(m, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z});      // +z
    add_quad(m, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z});  // -x
    add_quad(m, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z});      // +x
    add_quad(m, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z});      // +y
    add_quad(m, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z});  // -y
    m.convex = true;
    m.compute_bounds();
    return m;
}

Mesh make_plane(float w, float d) {
    Mesh m;
    float x = w * 0.5f, z = d * 0.5f;
    // This corner order gives a normal of +y. A single sheet is not closed, so convex keeps its
    // default of false.
    add_quad(m, {-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z});
    m.compute_bounds();
    return m;
}

Mesh make_sphere(float radius, int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    Mesh m;
    for (int r = 0; r <= rings; ++r) {
        float phi = std::numbers::pi_v<float> * static_cast<float>(r) / static_cast<float>(rings);
        // Runs one step past the last segment: the seam column repeats the first column's place
        // but needs u = 1 instead of 0. Twelve rings and 24 segments give 13 * 25 = 325 vertices.
        for (int s = 0; s <= segments; ++s) {
            float theta =
                2 * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(segments);
            Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            m.vertices.push_back({n * radius,
                                  n,
                                  {static_cast<float>(s) / static_cast<float>(segments),
                                   static_cast<float>(r) / static_cast<float>(rings)}});
        }
    }
    auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // b lies one row below a. With 24 segments the stride is 25, so r = 1, s = 2 gives a =
            // 27, b = 52 and the triangles 27, 28, 53 and 27, 53, 52. At each pole one of the two
            // shrinks to practically no area.
            std::uint32_t a = r * stride + s, b = a + stride;
            m.indices.insert(m.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    m.convex = true;
    m.compute_bounds();
    return m;
}

Mesh make_cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Mesh m;
    float h = height * 0.5f;
    auto point = [&](int s, float y) {
        float t = 2 * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(segments);
        return Vec3{std::cos(t) * radius, y, std::sin(t) * radius};
    };
    for (int s = 0; s < segments; ++s) {
        Vec3 a0 = point(s, -h), a1 = point(s, h), b0 = point(s + 1, -h), b1 = point(s + 1, h);
        add_quad(m, a0, a1, b1, b0);
        // Read after add_quad, which has just added four vertices. The caps need their own
        // vertices because their normals differ from the side's; the top takes b1 before a1 and
        // the bottom a0 before b0, so that both face outward.
        auto base = static_cast<std::uint32_t>(m.vertices.size());
        Vec3 up = Vec3::up(), down = -Vec3::up();
        m.vertices.push_back({{0, h, 0}, up, {0.5f, 0.5f}});
        m.vertices.push_back({b1, up, {0, 0}});
        m.vertices.push_back({a1, up, {1, 0}});
        m.vertices.push_back({{0, -h, 0}, down, {0.5f, 0.5f}});
        m.vertices.push_back({a0, down, {0, 0}});
        m.vertices.push_back({b0, down, {1, 0}});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base + 3, base + 4, base + 5});
    }
    m.convex = true;
    m.compute_bounds();
    return m;
}

MeshPtr box() {
    // Built on the first call; C++ makes the initialisation of a local static thread-safe. Later
    // calls return the same pointer, which lets a renderer batch by mesh identity. The other three
    // primitives work alike.
    static const MeshPtr m = std::make_shared<const Mesh>(make_box(Vec3::one()));
    return m;
}
MeshPtr plane() {
    static const MeshPtr m = std::make_shared<const Mesh>(make_plane(1, 1));
    return m;
}
MeshPtr sphere() {
    static const MeshPtr m = std::make_shared<const Mesh>(make_sphere(0.5f, 12, 24));
    return m;
}
MeshPtr cylinder() {
    static const MeshPtr m = std::make_shared<const Mesh>(make_cylinder(0.5f, 1, 24));
    return m;
}

namespace {

bool parse_float(std::string_view s, float& out) {
    // The whole word must be a number, so "1.5x" fails, and so do "inf" and "nan", which
    // from_chars itself accepts.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// "i", "i/t", "i//n" or "i/t/n", 1-based or negative; `count` is how many exist so far.
bool parse_index(std::string_view s, std::size_t count, long& out) {
    if (s.empty()) return false;
    long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v == 0) return false;
    long n = static_cast<long>(count);
    // Negative indices count back from the newest entry: with five entries both 5 and -1 give 4,
    // while 6 and -6 are refused. An entry must therefore stand above the face that uses it.
    out = v > 0 ? v - 1 : n + v;
    return out >= 0 && out < n;
}

std::vector<std::string_view> split_spaces(std::string_view line) {
    // The words are views into the line's text and must not outlive it.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

MeshPtr parse_obj(std::string_view text, std::string& error) {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    Mesh mesh;
    int line_no = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        // CRLF files leave a '\r' here, which would spoil the last number on the line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto w = split_spaces(line);
        if (w.empty() || w[0].front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        auto fail = [&](std::string_view why) {
            error = fmt::format("line {}: {}", line_no, why);
            return nullptr;
        };
        if (w[0] == "v" || w[0] == "vn") {
            Vec3 v;
            if (w.size() < 4 || !parse_float(w[1], v.x) || !parse_float(w[2], v.y) || !parse_float(w[3], v.z))
                return fail("a vertex needs three numbers");
            (w[0] == "v" ? positions : normals).push_back(v);
        } else if (w[0] == "vt") {
            Vec2 t;
            if (w.size() < 3 || !parse_float(w[1], t.x) || !parse_float(w[2], t.y))
                return fail("a texture coordinate needs two numbers");
            uvs.push_back(t);
        } else if (w[0] == "f") {
            if (w.size() < 4) return fail("a face needs at least three corners");
            auto first = static_cast<std::uint32_t>(mesh.vertices.size());
            bool face_has_normals = true;
            for (std::size_t k = 1; k < w.size(); ++k) {
                std::string_view c = w[k];
                std::size_t s1 = c.find('/');
                std::size_t s2 = s1 == std::string_view::npos ? s1 : c.find('/', s1 + 1);
                // An index of -1 stands for not given. In "7//3" the middle part is empty, so ti
                // stays -1 and ni becomes 2.
                long vi = 0, ti = -1, ni = -1;
                if (!parse_index(c.substr(0, s1), positions.size(), vi))
                    return fail("a face index is out of range");
                if (s1 != std::string_view::npos) {
                    std::string_view t =
                        c.substr(s1 + 1, s2 == std::string_view::npos ? c.npos : s2 - s1 - 1);
                    if (!t.empty() && !parse_index(t, uvs.size(), ti))
                        return fail("a face index is out of range");
                    if (s2 != std::string_view::npos && !parse_index(c.substr(s2 + 1), normals.size(), ni))
                        return fail("a face index is out of range");
                }
                Vertex v{positions[static_cast<std::size_t>(vi)], {}, {}};
                if (ti >= 0) v.uv = uvs[static_cast<std::size_t>(ti)];
                if (ni >= 0)
                    v.normal = normals[static_cast<std::size_t>(ni)];
                else
                    face_has_normals = false;
                // Each corner becomes a new vertex, even where faces share positions, so the
                // face's vertices form one run from first. The fan and the flat normal below rely
                // on that.
                mesh.vertices.push_back(v);
            }
            auto n = static_cast<std::uint32_t>(w.size() - 1);
            // A fan from the first corner, which fits convex polygons: five corners give (0, 1,
            // 2), (0, 2, 3) and (0, 3, 4) relative to first.
            for (std::uint32_t k = 1; k + 1 < n; ++k)
                mesh.indices.insert(mesh.indices.end(), {first, first + k, first + k + 1});
            // One corner without a normal is enough to replace the whole face's normals with that
            // of its first three corners.
            if (!face_has_normals) {
                Vec3 fn = cross(mesh.vertices[first + 1].position - mesh.vertices[first].position,
                                mesh.vertices[first + 2].position - mesh.vertices[first].position)
                              .normalized();
                for (std::uint32_t k = 0; k < n; ++k) mesh.vertices[first + k].normal = fn;
            }
        }
        // Other statements (o, g, s, usemtl, mtllib) carry nothing this renderer uses.
        if (end == text.size()) break;
    }
    if (mesh.indices.empty()) {
        error = "no faces";
        return nullptr;
    }
    mesh.compute_bounds();
    return std::make_shared<const Mesh>(std::move(mesh));
}

MeshPtr load_obj_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_error("mesh: cannot read {}", path);
        return nullptr;
    }
    std::ostringstream s;
    s << in.rdbuf();
    std::string error;
    // The temporary text lives until parse_obj returns, which is enough because the mesh keeps no
    // views into it.
    MeshPtr m = parse_obj(s.str(), error);
    if (!m) log_error("mesh: {} is not a usable OBJ model ({})", path, error);
    return m;
}

}  // namespace meshes
}  // namespace pc
