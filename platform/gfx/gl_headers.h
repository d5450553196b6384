#pragma once
// Internal to platform/gfx and the GL compute backend: where GL's declarations come from, and the
// few questions about the context that the loader answers on a desktop.
//
// Desktop and headless builds load GL through epoxy (GL 4.3 core or GLES 3.1). The browser build
// has no loader: emscripten's GLES 3.0 headers are WebGL2, which lacks ES 3.1's storage blocks,
// compute and separate uniform setting. The ES 3.1 names that shared code mentions are declared
// here so it compiles unchanged; the storage-block queries answer "none", and glProgramUniform*
// sets the uniform on the program made current for it (the renderer sets a program's uniforms
// right after using it, so this costs no extra switch).
#ifndef __EMSCRIPTEN__
#include <epoxy/gl.h>

namespace pf {
inline bool GlIsDesktop() {
    return epoxy_is_desktop_gl();
}
// 43 for 4.3, 31 for ES 3.1.
inline int GlVersion() {
    return epoxy_gl_version();
}
inline bool GlHasExtension(const char* name) {
    return epoxy_has_gl_extension(name);
}
}  // namespace pf

#else
#include <GLES3/gl3.h>
#include <emscripten/html5_webgl.h>

#define GL_SHADER_STORAGE_BUFFER 0x90D2
#define GL_SHADER_STORAGE_BLOCK 0x92E6
#define GL_BUFFER_BINDING 0x9302
#define GL_MAX_VERTEX_SHADER_STORAGE_BLOCKS 0x90D6

namespace pf {
inline bool GlIsDesktop() {
    return false;
}
inline int GlVersion() {
    return 30;
}
// Takes the WebGL extension's own name ("EXT_color_buffer_float") or GL's ("GL_EXT_..."), and
// turns it on: WebGL extensions do nothing until asked for.
inline bool GlHasExtension(const char* name) {
    const char* webName = (name[0] == 'G' && name[1] == 'L' && name[2] == '_') ? name + 3 : name;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_get_current_context();
    return ctx && emscripten_webgl_enable_extension(ctx, webName);
}

namespace webgl {
// Emscripten never hands a program name out twice, so a name compared here is never stale.
inline GLuint& CurrentProgram() {
    static GLuint program = 0;
    return program;
}
inline void UseProgram(GLuint program) {
    CurrentProgram() = program;
    glUseProgram(program);
}
inline void On(GLuint program) {
    if (CurrentProgram() != program) UseProgram(program);
}
}  // namespace webgl
}  // namespace pf

inline void glProgramUniform1f(GLuint p, GLint loc, GLfloat v) {
    pf::webgl::On(p);
    glUniform1f(loc, v);
}
inline void glProgramUniform1i(GLuint p, GLint loc, GLint v) {
    pf::webgl::On(p);
    glUniform1i(loc, v);
}
inline void glProgramUniform4f(GLuint p, GLint loc, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    pf::webgl::On(p);
    glUniform4f(loc, x, y, z, w);
}
inline void glProgramUniform4fv(GLuint p, GLint loc, GLsizei n, const GLfloat* v) {
    pf::webgl::On(p);
    glUniform4fv(loc, n, v);
}
inline void glProgramUniformMatrix4fv(GLuint p, GLint loc, GLsizei n, GLboolean transpose, const GLfloat* v) {
    pf::webgl::On(p);
    glUniformMatrix4fv(loc, n, transpose, v);
}
inline GLuint glGetProgramResourceIndex(GLuint, GLenum, const GLchar*) {
    return GL_INVALID_INDEX;
}
inline void glGetProgramResourceiv(GLuint, GLenum, GLuint, GLsizei, const GLenum*, GLsizei, GLsizei*,
                                   GLint*) {
}
#define glUseProgram(program) pf::webgl::UseProgram(program)
#endif
