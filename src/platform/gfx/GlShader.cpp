/*
 * Wraps one driver shader object: it is counted with DriverNames when made, and deleted and
 * counted off when its owner goes; a move hands the name over.
 */
#include "platform/gfx/GlShader.h"

#include <utility>

#include "platform/gfx/DriverNames.h"
#include "platform/gfx/GlCompiler.h"

namespace plat::gfx {

GlShader::GlShader(GLenum type, GLsizei parts, const char* const* source) : name_(GlCompiler::CreateShader(type)) {
    if (name_ != 0) {
        DriverNames::Made();
    }
    GlCompiler::Compile(name_, parts, source);
}

GlShader::~GlShader() {
    if (name_ != 0) {
        glDeleteShader(name_);
        DriverNames::Deleted();
    }
}

// The moved-from shader keeps 0, so its destructor deletes and counts nothing.
GlShader::GlShader(GlShader&& other) noexcept : name_(std::exchange(other.name_, 0)) {}

bool GlShader::Compiled() const {
    // Starting at false makes a shader with no name report that it did not compile.
    GLint ok = GL_FALSE;
    if (name_ != 0) {
        glGetShaderiv(name_, GL_COMPILE_STATUS, &ok);
    }
    return ok == GL_TRUE;
}

}  // namespace plat::gfx
