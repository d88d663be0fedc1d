#include "platform/gfx/GlProgram.h"

#include <string>

#include "core/PLog.h"

namespace plat::gfx {
namespace {

const char* const kVertexSource = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTexCoord0;
layout(location = 5) in vec2 aTexCoord1;

// Row-major matrices uploaded as they are: M * v here is v x M there.
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform bool uPreTransformed;
// Screen pixels to clip space: x * scale + offset, for x and y.
uniform vec4 uScreen;

out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTexCoord0;
out vec2 vTexCoord1;

void main() {
    if (uPreTransformed) {
        float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
        vec2 ndc = aPosition.xy * uScreen.xz + uScreen.yw;
        gl_Position = vec4(ndc * w, aPosition.z * w, w);
    } else {
        gl_Position = uProjection * (uWorldView * vec4(aPosition.xyz, 1.0));
    }
    vDiffuse = aDiffuse;
    vSpecular = aSpecular;
    vTexCoord0 = aTexCoord0;
    vTexCoord1 = aTexCoord1;
}
)";

const char* const kFragmentSource = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTexCoord0;
in vec2 vTexCoord1;
out vec4 fragColor;

void main() {
    fragColor = vDiffuse;
}
)";

GLuint Compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        LogMessage(GetLogStream(), 0, "Fixed-function shader does not compile: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// D3D samples pixel centres at whole coordinates, GL half a pixel further
// on: geometry moves half a pixel right and down. On a tie GL keeps the
// pixels below an edge where D3D keeps those above; moving up by a little
// more than the rasteriser's sub-pixel step keeps D3D's.
constexpr float kShiftRight = 0.5f;
constexpr float kShiftDown = 0.5f - 1.0f / 128.0f;

D3DMATRIX HalfPixelShift(const D3DVIEWPORT9& viewport) {
    D3DMATRIX shift = IdentityMatrix();
    shift._41 = 2.0f * kShiftRight / static_cast<float>(viewport.Width);
    shift._42 = -2.0f * kShiftDown / static_cast<float>(viewport.Height);
    return shift;
}

}  // namespace

GlProgram::~GlProgram() {
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

bool GlProgram::Build() {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentSource);
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        LogMessage(GetLogStream(), 0, "Fixed-function shader does not link");
        return false;
    }
    glUseProgram(program_);
    worldView_ = Uniform("uWorldView");
    projection_ = Uniform("uProjection");
    preTransformed_ = Uniform("uPreTransformed");
    screen_ = Uniform("uScreen");
    return true;
}

GLint GlProgram::Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

void GlProgram::ApplyTransforms(const DeviceState& state) {
    const D3DMATRIX worldView = MultiplyMatrix(state.world, state.view);
    const D3DMATRIX projection = MultiplyMatrix(state.projection, HalfPixelShift(state.viewport));
    glUniformMatrix4fv(worldView_, 1, GL_FALSE, &worldView.m[0][0]);
    glUniformMatrix4fv(projection_, 1, GL_FALSE, &projection.m[0][0]);

    const D3DVIEWPORT9& viewport = state.viewport;
    const float width = static_cast<float>(viewport.Width);
    const float height = static_cast<float>(viewport.Height);
    // ndc.x = 2 (x + right - X) / W - 1 and ndc.y = 1 - 2 (y + down - Y) / H.
    const float scaleX = 2.0f / width;
    const float scaleY = -2.0f / height;
    glUniform4f(screen_, scaleX, (kShiftRight - static_cast<float>(viewport.X)) * scaleX - 1.0f, scaleY,
                1.0f + (kShiftDown - static_cast<float>(viewport.Y)) * scaleY);
}

void GlProgram::Apply(const DeviceState& state, const VertexLayout& layout) {
    // An effect's program may have been in use since the last draw.
    glUseProgram(program_);
    if ((state.dirty & (kDirtyTransforms | kDirtyViewport)) != 0) {
        ApplyTransforms(state);
    }
    const int preTransformed = layout.preTransformed ? 1 : 0;
    if (preTransformed != lastPreTransformed_) {
        glUniform1i(preTransformed_, preTransformed);
        lastPreTransformed_ = preTransformed;
    }
}

}  // namespace plat::gfx
