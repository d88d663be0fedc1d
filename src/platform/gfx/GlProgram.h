#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/gfx/DeviceState.h"

namespace plat::gfx {

// Attribute slots of the fixed-function stage's vertex program.
enum GlAttribute : GLuint {
    kAttribPosition = 0,
    kAttribNormal = 1,
    kAttribDiffuse = 2,
    kAttribSpecular = 3,
    kAttribTexCoord0 = 4,
    kAttribTexCoord1 = 5,
};

// The fixed-function stage as one GLSL program: transforms (or screen
// positions), vertex colours and the device's conventions.
class GlProgram {
public:
    static constexpr int kStages = 3;

    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Build();
    // Uploads what the state's dirty groups and the vertex format changed.
    void Apply(const DeviceState& state, DWORD fvf);

private:
    GLint Uniform(const char* name) const;
    void ApplyTransforms(const DeviceState& state);
    void ApplyRenderStates(const DeviceState& state);
    void ApplyLights(const DeviceState& state);
    void ApplyStages(const DeviceState& state);

    GLuint program_ = 0;
    DWORD lastFvf_ = ~0u;
};
}  // namespace plat::gfx
