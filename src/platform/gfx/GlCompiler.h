#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace plat::gfx {

// The one way the engine's shaders and programs reach the GL driver's
// compiler. The driver's compiler is C++ and asks our operator new for its
// memory on the calling thread, as much as its shader cache leaves it to
// do: inside, the thread steps aside from building, so what the driver
// takes is counted but is never a point where a load may be refused, and
// no refusal is thrown through the driver's frames.
class GlCompiler {
public:
    static GLuint CreateShader(GLenum type);
    // Hands the source's parts to the shader and compiles it.
    static void Compile(GLuint shader, GLsizei parts, const char* const* source);
    static GLuint CreateProgram();
    static void Link(GLuint program);
};

}  // namespace plat::gfx
