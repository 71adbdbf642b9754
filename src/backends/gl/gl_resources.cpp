/*
 * Copies meshes and textures to the GPU the first time they are asked for and hands back the
 * cached GL objects after that. Both caches are keyed by the address of the CPU object, with a
 * weak reference beside it to tell whether the object at that address is still the one uploaded. A
 * texture is also sent again when its version changes. An upload can release the CPU data, so
 * later lookups must be answered from the cache. Entries go when collect() finds their source
 * expired, or in the destructor; like the uploads, both need the GL context current.
 */
#include "backends/gl/gl_resources.hpp"

#include "platform/log.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {
namespace {

// What the GPU keeps of a vertex: the normal packed in 10 bits an axis (the shader normalises
// it again) — 24 bytes instead of 32, for copies that may be the only ones.
struct GpuVertex {
    Vec3 position;
    std::uint32_t normal;
    Vec2 uv;
};

// A zero-length normal skips the division and packs as zero.
std::uint32_t pack_normal(Vec3 n) {
    const float length = n.length();
    if (length > 0) n = n / length;
    const auto axis = [](float v) {
        // The mask keeps the low ten bits of the two's complement value: -1.0 becomes -511, stored
        // as 513, and 1.0 is stored as 511.
        return static_cast<std::uint32_t>(
                   static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 511))) &
               0x3ffu;
    };
    // GL_INT_2_10_10_10_REV reads x from the lowest bits, then y and z; the top two bits, its w,
    // stay zero.
    return axis(n.x) | axis(n.y) << 10 | axis(n.z) << 20;
}

void free_mesh(GlResources::GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    // mesh() refills a freed entry in place, so no old name or usable flag may survive here.
    m = {};
}

// The next level of a mipmap chain: each texel the mean of the (up to) four beneath it.
std::vector<std::uint8_t> half_level(const std::uint8_t* src, int w, int h, int& nw, int& nh) {
    // GL expects each level to be half the one before, rounded down but at least 1: 5 x 1 gives 2
    // x 1.
    nw = std::max(w / 2, 1);
    nh = std::max(h / 2, 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * 4);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            // The clamp matters only for a side of 1, where the same texel is counted twice and
            // the mean stays right.
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (int c = 0; c < 4; ++c) {
                const auto at = [&](int px, int py) {
                    return static_cast<int>(src[(static_cast<std::size_t>(py) * static_cast<std::size_t>(w) +
                                                 static_cast<std::size_t>(px)) *
                                                    4 +
                                                static_cast<std::size_t>(c)]);
                };
                const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                // Adding 2 rounds to the nearest value: a sum of 6 gives 2, and the largest, 1020,
                // gives 255.
                out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(nw) +
                     static_cast<std::size_t>(x)) *
                        4 +
                    static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    return out;
}

}  // namespace

GlResources::~GlResources() {
    for (auto& [k, m] : meshes_) free_mesh(m);
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
}

// The mesh must not be null. The result is null for a malformed mesh; otherwise it points into the
// cache, so it should not be kept across collect().
const GlResources::GpuMesh* GlResources::mesh(const MeshPtr& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end() && it->second.source.lock() == mesh)
        return it->second.usable ? &it->second : nullptr;
    if (it != meshes_.end()) free_mesh(it->second);  // a new mesh at a freed one's address
    GpuMesh& g = meshes_[mesh.get()];
    // Set before the validity test, so that a malformed mesh is remembered as unusable and logged
    // once, not at every lookup.
    g.source = mesh;
    if (!mesh->valid()) {
        log_warning("renderer: a mesh with {} vertices and {} indices is malformed and is not drawn",
                    mesh->vertices.size(), mesh->indices.size());
        return nullptr;
    }
    glGenVertexArrays(1, &g.vao);
    // The vertex array records the attribute layout and the index buffer binding made below, so it
    // stays bound until both are set.
    glBindVertexArray(g.vao);
    std::vector<GpuVertex> packed(mesh->vertices.size());
    for (std::size_t i = 0; i < packed.size(); ++i) {
        const Vertex& v = mesh->vertices[i];
        packed[i] = {v.position, pack_normal(v.normal), v.uv};
    }
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(GpuVertex)), packed.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          reinterpret_cast<void*>(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    // The packed format requires a size of 4 although only three components matter; GL_TRUE scales
    // them back to between -1 and 1.
    glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, sizeof(GpuVertex),
                          reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    // A mesh of up to 65,536 vertices is indexed in 16 bits, half the size.
    if (mesh->vertices.size() <= 0x10000) {
        // The highest index into 65,536 vertices is 65,535, which still fits.
        std::vector<std::uint16_t> narrow(mesh->indices.size());
        for (std::size_t i = 0; i < narrow.size(); ++i)
            narrow[i] = static_cast<std::uint16_t>(mesh->indices[i]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(narrow.size() * sizeof(std::uint16_t)),
                     narrow.data(), GL_STATIC_DRAW);
        g.index_type = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                     mesh->indices.data(), GL_STATIC_DRAW);
        g.index_type = GL_UNSIGNED_INT;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    // Instance placement (four columns) and colour; pointed at per draw.
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(3 + i);
        // Attributes 3 to 7 advance once per instance instead of once per vertex.
        glVertexAttribDivisor(3 + i, 1);
    }
    glBindVertexArray(0);
    g.index_count = static_cast<GLsizei>(mesh->indices.size());
    g.usable = true;
    ++uploads_;
    // Comes last because the uploads and the index count above read the CPU arrays.
    if (!read_after_upload_(*mesh)) mesh->drop_cpu_copy();
    return &g;
}

// Returns 0 for a null or invalid texture, even if an older version of it is still on the GPU.
GLuint GlResources::texture(const TexturePtr& tex) {
    if (!tex) return 0;
    if (auto it = textures_.find(tex.get()); it != textures_.end() && it->second.id &&
                                             it->second.version == tex->version &&
                                             it->second.source.lock() == tex)
        return it->second.id;  // an upload-only texture has no pixels left to check
    if (!tex->valid()) return 0;
    auto& t = textures_[tex.get()];
    // A different texture at a reused address gets a new GL name; a new version of the same one
    // keeps its name and has its image replaced.
    if (t.source.lock() != tex) {
        if (t.id) glDeleteTextures(1, &t.id);
        t = {};
        t.source = tex;
    }
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLint format = tex->low_colour ? GL_RGB5 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, format, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 tex->rgba.data());
    // The smaller levels are made here rather than by glGenerateMipmap: a software driver
    // makes them with a blit whose shaders it first compiles, tens of milliseconds in the
    // frame that shows the texture first.
    std::vector<std::uint8_t> level;
    int w = tex->width, h = tex->height, n = 0;
    // An 8 x 2 image goes to 4 x 1, 2 x 1 and 1 x 1, leaving n at 3. Each level is made from the
    // one before, the first from the texture's own pixels.
    while (tex->mipmaps && (w > 1 || h > 1)) {
        int nw = 0, nh = 0;
        level = half_level(n == 0 ? tex->rgba.data() : level.data(), w, h, nw, nh);
        w = nw, h = nh;
        glTexImage2D(GL_TEXTURE_2D, ++n, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    }
    // Limits sampling to the levels just written; a reused name may still hold smaller ones from
    // an earlier version.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, n);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, n > 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    t.version = tex->version;
    ++uploads_;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    if (tex->upload_only) std::vector<std::uint8_t>().swap(tex->rgba);
    return t.id;
}

void GlResources::collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            free_mesh(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pc
