#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

#include "platform/gfx/GlShader.h"
#include "platform/gfx/ProgramHook.h"
#include "platform/gfxx/EffectFile.h"
#include "platform/gfxx/EffectParameters.h"

namespace plat::gfxx {

// The GLSL programs of one effect pass, linked with a uniform for every
// parameter of the effect and the device's transforms and pixel centres.
class EffectProgram : public gfx::ProgramHook {
public:
    EffectProgram() = default;
    ~EffectProgram();
    EffectProgram(const EffectProgram&) = delete;
    EffectProgram& operator=(const EffectProgram&) = delete;

    // Compiles and links; on failure `error` holds the compiler's messages
    // with the lines of the effect file.
    bool Build(const EffectParameters& parameters, const EffectPassDecl& pass, const std::string& source,
               std::string* error);
    // Uploads every parameter, or only those changed since the last upload.
    void Upload(bool all);
    // The texture units the program samples, one per texture parameter.
    const std::vector<uint32_t>& Units() const { return units_; }

    void Apply(const gfx::DeviceState& state) override;

private:
    struct Uniform {
        GLint location;
        const EffectParameterValue* value;
        uint32_t uploaded;
    };

    // The stage's shader; none when it does not compile, the compiler's
    // messages then added to error.
    gfx::GlShader Compile(GLenum type, const std::string& text, const std::string& source,
                          std::string* error) const;
    void FindUniforms(const EffectParameters& parameters);
    static void UploadValue(GLuint program, const Uniform& uniform);
    // The device's ambient colour and fog, for programs that honour them.
    void ApplyFog(const gfx::DeviceState& state);

    GLuint program_ = 0;
    std::vector<Uniform> uniforms_;
    std::vector<uint32_t> units_;
    std::vector<GLenum> unitTargets_;
    GLint world_ = -1;
    GLint view_ = -1;
    GLint projection_ = -1;
    GLint screen_ = -1;
    GLint pixelShift_ = -1;
    GLint ambient_ = -1;
    GLint fog_ = -1;
    GLint rangeFog_ = -1;
    GLint fogColor_ = -1;
};

}  // namespace plat::gfxx
