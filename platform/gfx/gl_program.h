#pragma once
// Compiling and linking GL programs, shared by the renderer's shaders and the GL compute backend.
// Main thread, with a current GL context. Failures return 0 and leave the driver's info log in
// *log, prefixed by what failed; nothing is left allocated on failure.
#include "platform/gfx/gl_headers.h"

#include <initializer_list>
#include <string>

namespace pf {

// One shader stage; on failure *log is "<label>: <info log>".
GLuint CompileGlStage(GLenum type, const std::string& code, const char* label, std::string* log);
// A program of the given stages, which are deleted either way; on failure *log is "link: <info log>".
GLuint LinkGlProgram(std::initializer_list<GLuint> stages, std::string* log);

}  // namespace pf
