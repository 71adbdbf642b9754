/*
 * Uploads each mesh and texture to OpenGL the first time it is asked for and returns the same GL
 * objects on later requests. Entries are keyed by raw address, and the weak pointer in an entry
 * tells whether the object at that address is still the one uploaded. The copies do not keep their
 * sources alive, so `collect` has to run now and then to free those whose source has gone. The
 * destructor deletes GL objects too, so the context must still be current when it runs.
 */
#include "backends/gl/gl_resources.hpp"

#include "platform/log.hpp"

#include <cstddef>

namespace pc {
namespace {

// Resets the entry as well, so a stale slot can be filled again as if it were new.
void free_mesh(GlResources::GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = {};
}

}  // namespace

GlResources::~GlResources() {
    for (auto& [k, m] : meshes_) free_mesh(m);
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
}

// Only the first request uploads: vertices changed later in the same mesh object do not reach the
// GPU. The returned pointer holds until `collect` erases the entry, since growing an unordered_map
// does not move its elements.
const GlResources::GpuMesh* GlResources::mesh(const MeshPtr& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end() && it->second.source.lock() == mesh)
        return it->second.usable ? &it->second : nullptr;
    if (it != meshes_.end()) free_mesh(it->second);  // a new mesh at a freed one's address
    GpuMesh& g = meshes_[mesh.get()];
    // Recorded before the validity check, so a malformed mesh is found again by the lookup above
    // and returns null without a second warning.
    g.source = mesh;
    if (!mesh->valid()) {
        log_warning("renderer: a mesh with {} vertices and {} indices is malformed and is not drawn",
                    mesh->vertices.size(), mesh->indices.size());
        return nullptr;
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glGenBuffers(1, &g.ibo);
    // The vertex array object remembers this binding, so it must be made while `g.vao` is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)), mesh->indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    // Instance placement (four columns) and colour; pointed at per draw.
    for (GLuint i = 0; i < 5; ++i) {
        // These are attributes 3 to 7. A divisor of 1 advances them once per instance instead of
        // once per vertex.
        glEnableVertexAttribArray(3 + i);
        glVertexAttribDivisor(3 + i, 1);
    }
    glBindVertexArray(0);
    g.index_count = static_cast<GLsizei>(mesh->indices.size());
    g.usable = true;
    ++uploads_;
    return &g;
}

GLuint GlResources::texture(const TexturePtr& tex) {
    if (!tex || !tex->valid()) return 0;
    auto& t = textures_[tex.get()];
    // A new entry has an empty source, which locks to null and so differs from `tex`; a reused
    // address takes the same path.
    if (t.source.lock() != tex) {
        if (t.id) glDeleteTextures(1, &t.id);
        t = {};
        t.source = tex;
    }
    if (t.id && t.version == tex->version) return t.id;
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 tex->rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Must follow every upload, as the minifying filter reads the smaller levels.
    glGenerateMipmap(GL_TEXTURE_2D);
    t.version = tex->version;
    ++uploads_;
    return t.id;
}

// `erase` returns the next entry, so the iterator only moves on by itself when nothing was erased.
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
