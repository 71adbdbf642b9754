/*
 * Compiles a vertex and a fragment shader and links them into a program that the object owns.
 * Building and destruction both need the GL context to be current on the calling thread.
 */
#include "backends/gl/gl_program.hpp"

#include <vector>

namespace pc {
namespace {

// The driver's log of a shader or program whose compile or link failed.
template <class GetParameter, class GetLog>
std::string info_log(GLuint object, GetParameter get_parameter, GetLog get_log) {
    GLint len = 0;
    get_parameter(object, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so an empty log still reads as an empty string.
    std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
    get_log(object, len, nullptr, log.data());
    return log.data();
}

GLuint compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = info_log(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // The shaders are only marked for deletion while attached; GL frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = info_log(id_, glGetProgramiv, glGetProgramInfoLog);
        // The failed program stays in id_, and the destructor deletes it.
        return false;
    }
    return true;
}

}  // namespace pc
