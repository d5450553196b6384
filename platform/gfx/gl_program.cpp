/*
 * Turns shader source into a linked GL program, with CompileGlStage making the stages that
 * LinkGlProgram attaches, links and deletes; log must not be null, since a failure writes through
 * it.
 */
#include "platform/gfx/gl_program.h"

#include <algorithm>

namespace pf {

GLuint CompileGlStage(GLenum type, const std::string& code, const char* label, std::string* log) {
    GLuint sh = glCreateShader(type);
    const char* p = code.c_str();
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (ok) return sh;
    GLint len = 0;
    glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
    // A driver may report a length of 0, so one byte is always kept.
    std::string msg(size_t(std::max(len, 1)), '\0');
    glGetShaderInfoLog(sh, len, nullptr, msg.data());
    *log = std::string(label) + ": " + msg;
    glDeleteShader(sh);
    return 0;
}

GLuint LinkGlProgram(std::initializer_list<GLuint> stages, std::string* log) {
    GLuint prog = glCreateProgram();
    for (GLuint sh : stages) glAttachShader(prog, sh);
    glLinkProgram(prog);
    // GL only marks an attached shader for deletion and frees it with the program, so one loop
    // covers both outcomes.
    for (GLuint sh : stages) glDeleteShader(sh);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (ok) return prog;
    GLint len = 0;
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
    std::string msg(size_t(std::max(len, 1)), '\0');
    glGetProgramInfoLog(prog, len, nullptr, msg.data());
    *log = "link: " + msg;
    glDeleteProgram(prog);
    return 0;
}

}  // namespace pf
