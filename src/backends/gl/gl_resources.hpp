#pragma once

#include "platform/mesh.hpp"
#include "platform/texture.hpp"

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>
#include <utility>

namespace pc {

// GPU copies of meshes and textures, keyed by the shared object and dropped once it is gone.
class GlResources {
public:
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei index_count = 0;
        GLenum index_type = GL_UNSIGNED_INT;
        bool usable = false;
    };

    // `read_after_upload` says which meshes the renderer still reads on the CPU: the others,
    // when marked upload-only, lose their CPU copy once uploaded.
    GlResources(GLuint instance_buffer, bool (*read_after_upload)(const Mesh&))
        : instance_buffer_(instance_buffer), read_after_upload_(read_after_upload) {}
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;
    ~GlResources();

    // The uploaded mesh, or null when it is malformed (logged once).
    [[nodiscard]] const GpuMesh* mesh(const MeshPtr& mesh);
    // The texture's GL name, uploaded again when its version moves; 0 when it is not valid.
    [[nodiscard]] GLuint texture(const TexturePtr& texture);
    // Frees the copies of meshes and textures nobody holds any more.
    void collect();
    // Meshes and textures uploaded since the last call.
    [[nodiscard]] int take_uploads() { return std::exchange(uploads_, 0); }

private:
    struct GpuTexture {
        std::weak_ptr<const Texture> source;
        GLuint id = 0;
        std::uint64_t version = 0;
    };
    GLuint instance_buffer_;
    bool (*read_after_upload_)(const Mesh&);
    int uploads_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
};

}  // namespace pc
