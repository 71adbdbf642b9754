#pragma once

#include <epoxy/gl.h>

#include <string>

namespace pc {

// A linked GLSL program; the shaders are freed once linked.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // False with the compiler's or linker's message in `error`.
    bool build(const char* vertex, const char* fragment, std::string& error);
    void use() const { glUseProgram(id_); }
    [[nodiscard]] GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    [[nodiscard]] GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

}  // namespace pc
