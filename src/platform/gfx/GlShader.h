#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace plat::gfx {

// One GL shader object, deleted when its owner goes: a shader compiled for
// a program is owned from the moment the driver makes it, so a failure or a
// refusal between its making and the program's link leaves no object with
// the driver.
class GlShader {
public:
    GlShader() = default;
    // Makes the driver's shader of the type from the source's parts and
    // compiles it; Compiled tells whether it did.
    GlShader(GLenum type, GLsizei parts, const char* const* source);
    ~GlShader();
    GlShader(GlShader&& other) noexcept;
    GlShader& operator=(GlShader&& other) = delete;
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    GLuint Name() const { return name_; }
    bool Compiled() const;

private:
    GLuint name_ = 0;
};

}  // namespace plat::gfx
