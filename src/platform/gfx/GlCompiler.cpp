/*
 * Wraps the GL calls that create, compile and link shaders and programs, holding a
 * LiveMemory::Aside for each call's whole duration so the driver's work runs inside that scope.
 */
#include "platform/gfx/GlCompiler.h"

#include "core/LiveMemory.h"

namespace plat::gfx {

GLuint GlCompiler::CreateShader(GLenum type) {
    const LiveMemory::Aside aside;
    return glCreateShader(type);
}

void GlCompiler::Compile(GLuint shader, GLsizei parts, const char* const* source) {
    const LiveMemory::Aside aside;
    glShaderSource(shader, parts, source, nullptr);
    glCompileShader(shader);
}

GLuint GlCompiler::CreateProgram() {
    const LiveMemory::Aside aside;
    return glCreateProgram();
}

void GlCompiler::Link(GLuint program) {
    const LiveMemory::Aside aside;
    glLinkProgram(program);
}

}  // namespace plat::gfx
