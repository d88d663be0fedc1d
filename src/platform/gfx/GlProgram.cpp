/*
 * Builds Direct3D 9 fixed-function drawing as GL programs and feeds them the device state. Apply
 * turns the DeviceState and the vertex format into a VertexKey and a StageKey. VariantFor looks
 * the pair up in variants_ and, on first use, compiles and links a header of #defines and
 * constants placed before the shared GLSL sources. Apply then makes that program current and
 * records it in bound_, whose uniform locations Location reads. It re-uploads each group of
 * uniforms whose generation_ counter moved since that variant last took it, because every GL
 * program holds its own uniform values.
 */
#include "platform/gfx/GlProgram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "core/PLog.h"
#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/GlCompiler.h"
#include "platform/gfx/GlShader.h"
#include "platform/gfx/VertexLayout.h"

namespace plat::gfx {

// Put between the header and the body of every vertex shader, never the fragment one. Linear fog
// runs from 1 at the start distance to 0 at the end: start 10, end 110 and distance 60 give (110 -
// 60) / 100 = 0.5. The exponential modes scale distance by density; any other mode gives 1, which
// the fragment stage's mix reads as no fog.
const char* const kGlslFogFactor = R"(
float fx_FogFactor(float distance, int mode, vec3 params) {
    if (mode == 3) {
        return clamp((params.y - distance) / (params.y - params.x), 0.0, 1.0);
    }
    float d = params.z * distance;
    return clamp(mode == 1 ? exp(-d) : mode == 2 ? exp(-d * d) : 1.0, 0.0, 1.0);
}
)";

namespace {

// Compiled once per vertex set-up, after lines that define PRETRANSFORMED,
// LIGHTING, FOG and ADD_LIGHTS (one call a light, of its type's function)
// and make the rest of the lighting set-up constants (kLightSlots,
// kSpecular, kLocalViewer, kNormalize, kColorSource): branches and loops on
// uniforms cost every vertex on a software rasteriser, so the vertex stage
// is specialised instead.
const char* const kVertexSource = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTexCoord0;
layout(location = 5) in vec2 aTexCoord1;

// Row-major matrices uploaded as they are: M * v here is v x M there.
uniform mat4 uWorldView;
uniform mat3 uNormalMatrix;
uniform mat4 uProjection;
// Screen pixels to clip space: x * scale + offset, for x and y.
uniform vec4 uScreen;

uniform vec4 uAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialSpecular;
uniform vec4 uMaterialEmissive;
uniform float uMaterialPower;

uniform vec4 uLightDiffuse[kLightSlots];
uniform vec4 uLightSpecular[kLightSlots];
uniform vec4 uLightAmbient[kLightSlots];
// View space; the direction is the way the light travels.
uniform vec3 uLightPosition[kLightSlots];
uniform vec3 uLightDirection[kLightSlots];
uniform float uLightRange[kLightSlots];
uniform vec3 uLightAttenuation[kLightSlots];
// cos(theta / 2), cos(phi / 2), falloff.
uniform vec3 uLightSpot[kLightSlots];

// 0 none, 1 exp, 2 exp2, 3 linear.
uniform int uFogMode;
uniform bool uRangeFog;
uniform vec3 uFogParams;  // start, end, density

out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTexCoord0;
out vec2 vTexCoord1;
out float vFog;

vec4 Source(int source, vec4 material) {
    return source == 1 ? aDiffuse : source == 2 ? aSpecular : material;
}

// Light i's cone: 1 inside theta, 0 outside phi, the falloff between.
float SpotFactor(int i, vec3 toLight) {
    float rho = dot(-toLight, normalize(uLightDirection[i]));
    vec3 spot = uLightSpot[i];
    if (rho > spot.x) {
        return 1.0;
    }
    if (rho <= spot.y) {
        return 0.0;
    }
    return pow((rho - spot.y) / (spot.x - spot.y), spot.z);
}

// The vertex being lit, in view space, and what its lights add up to.
vec3 gPosition;
vec3 gNormal;
vec3 gAmbient;
vec3 gDiffuse;
vec3 gSpecular;

// Light i's share, reaching the vertex from toLight weakened by attenuation.
void AddLight(int i, vec3 toLight, float attenuation) {
    gAmbient += attenuation * uLightAmbient[i].rgb;
    float lambert = max(dot(gNormal, toLight), 0.0);
    gDiffuse += attenuation * lambert * uLightDiffuse[i].rgb;
    if (kSpecular && lambert > 0.0) {
        vec3 toEye = kLocalViewer ? normalize(-gPosition) : vec3(0.0, 0.0, -1.0);
        float highlight = max(dot(gNormal, normalize(toLight + toEye)), 0.0);
        gSpecular += attenuation * pow(highlight, uMaterialPower) * uLightSpecular[i].rgb;
    }
}

void DirectionalLight(int i) {
    AddLight(i, -normalize(uLightDirection[i]), 1.0);
}

// A point light, or a spot light when spot; nothing beyond its range.
void PositionalLight(int i, bool spot) {
    vec3 offset = uLightPosition[i] - gPosition;
    float distance = length(offset);
    if (distance > uLightRange[i]) {
        return;
    }
    vec3 toLight = distance > 0.0 ? offset / distance : vec3(0.0, 0.0, -1.0);
    vec3 a = uLightAttenuation[i];
    float denominator = a.x + a.y * distance + a.z * distance * distance;
    float attenuation = denominator > 0.0 ? 1.0 / denominator : 1.0;
    AddLight(i, toLight, spot ? attenuation * SpotFactor(i, toLight) : attenuation);
}

void Light(vec3 position, out vec4 diffuse, out vec4 specular) {
    vec4 md = Source(kColorSource.x, uMaterialDiffuse);
    vec4 ms = Source(kColorSource.y, uMaterialSpecular);
    vec4 ma = Source(kColorSource.z, uMaterialAmbient);
    vec4 me = Source(kColorSource.w, uMaterialEmissive);
    gPosition = position;
    gNormal = uNormalMatrix * aNormal;
    if (kNormalize) {
        gNormal = normalize(gNormal);
    }
    gAmbient = uAmbient.rgb;
    gDiffuse = vec3(0.0);
    gSpecular = vec3(0.0);
    ADD_LIGHTS
    diffuse = vec4(clamp(me.rgb + gAmbient * ma.rgb + gDiffuse * md.rgb, 0.0, 1.0), md.a);
    specular = vec4(clamp(gSpecular * ms.rgb, 0.0, 1.0), ms.a);
}


void main() {
    vDiffuse = aDiffuse;
    vSpecular = aSpecular;
    vFog = 1.0;
#if PRETRANSFORMED
    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = aPosition.xy * uScreen.xz + uScreen.yw;
    gl_Position = vec4(ndc * w, aPosition.z * w, w);
#else
    // A world matrix may be projective, as a planar shadow's is: the clip
    // position keeps its w, and lighting and fog take the point it stands for.
    vec4 seen = uWorldView * vec4(aPosition.xyz, 1.0);
    vec3 position = seen.xyz / seen.w;
    gl_Position = uProjection * seen;
#if LIGHTING
    Light(position, vDiffuse, vSpecular);
#endif
#if FOG
    vFog = fx_FogFactor(uRangeFog ? length(position) : abs(position.z), uFogMode, uFogParams);
#endif
#endif
    vTexCoord0 = aTexCoord0;
    vTexCoord1 = aTexCoord1;
}
)";

// Compiled once per stage set-up, after lines that define RUN_STAGES (one
// call a stage run, up to the first disabled one) and make the stages' work
// constants (kColor, kAlpha, kTexCoordIndex, kTextureBound, kSpecularAdd,
// kFog, kAlphaTest, kAlphaFunc): the compiler then drops every branch and
// picks each sampler outright, where a software rasteriser would pay for
// each choice on every pixel.
const char* const kFragmentSource = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTexCoord0;
in vec2 vTexCoord1;
in float vFog;
out vec4 fragColor;

uniform sampler2D uTextures[kStages];
uniform vec4 uTextureFactor;
uniform vec3 uFogColor;
uniform float uAlphaRef;

vec4 Argument(int argument, vec4 current, vec4 texel) {
    int select = argument & 15;
    vec4 value = current;
    if (select == 0) {
        value = vDiffuse;
    } else if (select == 2) {
        value = texel;
    } else if (select == 3) {
        value = uTextureFactor;
    } else if (select == 4) {
        value = vSpecular;
    }
    if ((argument & 16) != 0) {
        value = 1.0 - value;
    }
    if ((argument & 32) != 0) {
        value = vec4(value.a);
    }
    return value;
}

// An operation reading a texture its stage lacks passes its input on, so
// untextured draws show their vertex colour and alpha.
bool NeedsTexture(ivec3 stage) {
    return (stage.x != 3 && (stage.y & 15) == 2) || (stage.x != 2 && (stage.z & 15) == 2);
}

vec4 Operate(ivec3 stage, vec4 current, vec4 texel) {
    vec4 first = Argument(stage.y, current, texel);
    vec4 second = Argument(stage.z, current, texel);
    switch (stage.x) {
        case 2: return first;
        case 3: return second;
        case 5: return 2.0 * first * second;
        case 6: return 4.0 * first * second;
        case 7: return first + second;
        default: return first * second;
    }
}

bool AlphaPasses(float alpha) {
    float value = floor(alpha * 255.0 + 0.5);
    switch (kAlphaFunc) {
        case 1: return false;
        case 2: return value < uAlphaRef;
        case 3: return value == uAlphaRef;
        case 4: return value <= uAlphaRef;
        case 5: return value > uAlphaRef;
        case 6: return value != uAlphaRef;
        case 7: return value >= uAlphaRef;
        default: return true;
    }
}

// What stage i makes of the colour so far.
vec4 Stage(int i, vec4 current) {
    vec2 coord = kTexCoordIndex[i] == 1 ? vTexCoord1 : vTexCoord0;
    bool bound = kTextureBound[i];
    vec4 texel = bound ? texture(uTextures[i], coord) : vec4(1.0);
    vec3 color = !bound && NeedsTexture(kColor[i]) ? current.rgb : Operate(kColor[i], current, texel).rgb;
    bool keepAlpha = kAlpha[i].x == 1 || (!bound && NeedsTexture(kAlpha[i]));
    float alpha = keepAlpha ? current.a : Operate(kAlpha[i], current, texel).a;
    return clamp(vec4(color, alpha), 0.0, 1.0);
}

void main() {
    vec4 current = vDiffuse;
    RUN_STAGES
    if (kSpecularAdd) {
        current.rgb = min(current.rgb + vSpecular.rgb, vec3(1.0));
    }
    if (kAlphaTest && !AlphaPasses(current.a)) {
        discard;
    }
    if (kFog) {
        current.rgb = mix(uFogColor, current.rgb, vFog);
    }
    fragColor = current;
}
)";

// Compiles one stage from three parts, returning an empty GlShader whose Name is 0 when it fails,
// which Link checks.
GlShader Compile(GLenum type, const std::string& header, const char* source) {
    // The header leads because it carries the #version line, which GLSL needs before any other
    // code; the fragment shader gets an empty middle part so the count stays 3.
    const char* const parts[] = {header.c_str(), type == GL_VERTEX_SHADER ? kGlslFogFactor : "", source};
    GlShader shader(type, 3, parts);
    if (!shader.Compiled()) {
        // The zeroed buffer keeps the log terminated even if the driver writes nothing; longer
        // logs are cut to fit.
        char log[1024] = {};
        glGetShaderInfoLog(shader.Name(), sizeof(log), nullptr, log);
        LogMessage(GetLogStream(), 0, "Fixed-function shader does not compile: %s", log);
        return GlShader();
    }
    return shader;
}

// The offset sits in the translation row, so it is multiplied by clip w and every vertex moves by
// the same amount after the perspective divide. NDC spans 2 units over the viewport, so s pixels
// over a width W is 2s / W; y is negated because NDC y grows upward while pixel rows grow
// downward.
D3DMATRIX HalfPixelShift(const D3DVIEWPORT9& viewport) {
    D3DMATRIX shift = IdentityMatrix();
    shift._41 = 2.0f * kPixelShiftRight / static_cast<float>(viewport.Width);
    shift._42 = -2.0f * kPixelShiftDown / static_cast<float>(viewport.Height);
    return shift;
}

// Normals go through the inverse transpose of the world-view matrix, so a
// scaled mesh gets shorter normals, as on the original fixed-function stage.
// A singular matrix keeps its own upper 3 x 3.
std::array<float, 9> NormalMatrix(const D3DMATRIX& m) {
    // The determinant of the upper 3 x 3, expanded along its first row.
    const float det = m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
                      m._13 * (m._21 * m._32 - m._22 * m._31);
    // A near-zero determinant, as from a matrix that flattens a mesh, would blow the cofactors up,
    // so the upper 3 x 3 is used as it is.
    if (std::fabs(det) < 1e-12f) {
        return {m._11, m._12, m._13, m._21, m._22, m._23, m._31, m._32, m._33};
    }
    // The inverse transpose is the cofactor matrix over the determinant.
    const float s = 1.0f / det;
    // Laid out row-major as the cofactor matrix itself; uploaded untransposed, GLSL reads its
    // transpose, so uNormalMatrix * aNormal equals a D3D row vector times the inverse transpose.
    return {
        (m._22 * m._33 - m._23 * m._32) * s, (m._23 * m._31 - m._21 * m._33) * s, (m._21 * m._32 - m._22 * m._31) * s,
        (m._13 * m._32 - m._12 * m._33) * s, (m._11 * m._33 - m._13 * m._31) * s, (m._12 * m._31 - m._11 * m._32) * s,
        (m._12 * m._23 - m._13 * m._22) * s, (m._13 * m._21 - m._11 * m._23) * s, (m._11 * m._22 - m._12 * m._21) * s};
}

// Unpacks a D3DCOLOR, alpha in the top byte, into RGBA floats in 0..1: 0x80FF0000 gives {1, 0, 0,
// 128 / 255}.
std::array<float, 4> ColorOf(DWORD argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// The enabled lights in view space, packed for the program's arrays.
struct LightUniforms {
    // How many slots Add has filled; ApplyLights stops adding once it reaches the variant's light
    // count and passes this as the upload count.
    GLint count = 0;
    float diffuse[kMaxLights][4] = {};
    float specular[kMaxLights][4] = {};
    float ambient[kMaxLights][4] = {};
    float position[kMaxLights][3] = {};
    float direction[kMaxLights][3] = {};
    float range[kMaxLights] = {};
    float attenuation[kMaxLights][3] = {};
    float spot[kMaxLights][3] = {};

    // Fills the next free slot; callers keep count within kMaxLights.
    void Add(const D3DLIGHT9& light, const D3DMATRIX& view) {
        const int i = count++;
        // A D3DCOLORVALUE is four floats, r, g, b, a, so each colour is copied whole into its
        // four-float row.
        std::memcpy(diffuse[i], &light.Diffuse, sizeof(diffuse[i]));
        std::memcpy(specular[i], &light.Specular, sizeof(specular[i]));
        std::memcpy(ambient[i], &light.Ambient, sizeof(ambient[i]));
        const D3DVECTOR& p = light.Position;
        const D3DVECTOR& d = light.Direction;
        // Transforms by the view matrix as a D3D row vector: the position takes the translation
        // row m[3] and the direction does not, so a directional light only turns with the camera.
        for (int c = 0; c < 3; ++c) {
            position[i][c] = p.x * view.m[0][c] + p.y * view.m[1][c] + p.z * view.m[2][c] + view.m[3][c];
            direction[i][c] = d.x * view.m[0][c] + d.y * view.m[1][c] + d.z * view.m[2][c];
        }
        range[i] = light.Range;
        attenuation[i][0] = light.Attenuation0;
        attenuation[i][1] = light.Attenuation1;
        attenuation[i][2] = light.Attenuation2;
        // Theta and Phi are full cone angles, and the shader's SpotFactor compares against cosines
        // of the halves: a Theta of pi/2 stores cos(pi/4), about 0.707.
        spot[i][0] = std::cos(light.Theta * 0.5f);
        spot[i][1] = std::cos(light.Phi * 0.5f);
        spot[i][2] = light.Falloff;
    }
};

// The uniforms' names, in the order of UniformSlot.
const char* const kUniformNames[] = {
    "uAlphaRef",
    "uAmbient",
    "uFogColor",
    "uFogMode",
    "uFogParams",
    "uLightAmbient",
    "uLightAttenuation",
    "uLightDiffuse",
    "uLightDirection",
    "uLightPosition",
    "uLightRange",
    "uLightSpecular",
    "uLightSpot",
    "uMaterialAmbient",
    "uMaterialDiffuse",
    "uMaterialEmissive",
    "uMaterialPower",
    "uMaterialSpecular",
    "uNormalMatrix",
    "uProjection",
    "uRangeFog",
    "uScreen",
    "uTextureFactor",
    "uWorldView",
};

// "const TYPE NAME[kStages] = TYPE[](TYPE(v, ...), ...);", width values an
// element.
std::string GlslArray(const char* type, const char* name, const int* values, int width) {
    // With three stages, type int, name kTexCoordIndex, values {0, 1, 0} and width 1, this yields
    // const int kTexCoordIndex[kStages] = int[](int(0), int(1), int(0));. Values are read row by
    // row, width of them per stage.
    std::string text = std::string("const ") + type + " " + name + "[kStages] = " + type + "[](";
    for (int i = 0; i < GlProgram::kStages; ++i) {
        text += std::string(i == 0 ? "" : ", ") + type + "(";
        for (int c = 0; c < width; ++c) {
            text += (c == 0 ? "" : ", ") + std::to_string(values[i * width + c]);
        }
        text += ")";
    }
    return text + ");\n";
}

// Emits a constant rather than a uniform, so the compiler can drop the code behind a false flag.
std::string GlslFlag(const char* name, GLint value) {
    return std::string("const bool ") + name + (value != 0 ? " = true;\n" : " = false;\n");
}

}  // namespace

// Builds the vertex header: the three #defines the shader's #if blocks test, the ADD_LIGHTS macro,
// and constants for the lighting set-up, so each key compiles to its own shader.
std::string GlProgram::VertexConstants(const VertexKey& key) {
    // Each flag bit becomes a 0 or 1 #define, since the shader tests them with #if rather than
    // #ifdef.
    const auto define = [&key](const char* name, int bit) {
        return std::string("#define ") + name + ((key.flags & bit) != 0 ? " 1\n" : " 0\n");
    };
    // One call per enabled light, in slot order: a directional light then a spot light give
    // #define ADD_LIGHTS DirectionalLight(0); PositionalLight(1, true);. Any type other than
    // directional and spot is handled as a point light. The newline added below ends the macro.
    std::string lights = "#define ADD_LIGHTS";
    for (int i = 0; i < key.lightCount; ++i) {
        const std::string slot = std::to_string(i);
        const auto type = static_cast<D3DLIGHTTYPE>(key.lightTypes[i]);
        if (type == D3DLIGHT_DIRECTIONAL) {
            lights += " DirectionalLight(" + slot + ");";
        } else {
            lights += " PositionalLight(" + slot + (type == D3DLIGHT_SPOT ? ", true);" : ", false);");
        }
    }
    const std::array<GLint, 4>& sources = key.colorSources;
    // GLSL has no empty arrays: an unlit set-up keeps one unused slot.
    return "#version 400 core\n" + define("PRETRANSFORMED", kPreTransformed) + define("LIGHTING", kLighting) +
           define("FOG", kFog) + lights + "\nconst int kLightSlots = " + std::to_string(std::max(key.lightCount, 1)) +
           ";\n" + GlslFlag("kSpecular", key.specular) + GlslFlag("kLocalViewer", key.localViewer) +
           GlslFlag("kNormalize", key.normalize) + "const ivec4 kColorSource = ivec4(" +
           std::to_string(sources[0]) + ", " + std::to_string(sources[1]) + ", " + std::to_string(sources[2]) + ", " +
           std::to_string(sources[3]) + ");\n";
}

// Builds the fragment header. Every stage's fields go into the constant arrays, whose length must
// be kStages, but only the stages before the first disabled colour operation get a Stage call in
// RUN_STAGES.
std::string GlProgram::StageConstants(const StageKey& key) {
    int color[kStages * 3];
    int alpha[kStages * 3];
    int coordIndex[kStages];
    int bound[kStages];
    std::string stages = "#define RUN_STAGES";
    bool running = true;
    for (int i = 0; i < kStages; ++i) {
        // Each stage is kStageFields values: colour op and two args, alpha op and two args,
        // texture-coordinate index, then whether a texture is bound.
        const GLint* stage = &key.stages[i * kStageFields];
        std::copy(stage, stage + 3, color + i * 3);
        std::copy(stage + 3, stage + 6, alpha + i * 3);
        coordIndex[i] = stage[6];
        bound[i] = stage[7];
        // Once a disabled stage is met, running stays false: with stage 1 disabled, three stages
        // give only current = Stage(0, current); even if stage 2 is set up.
        running = running && stage[0] != D3DTOP_DISABLE;
        if (running) {
            stages += " current = Stage(" + std::to_string(i) + ", current);";
        }
    }
    return "#version 400 core\n" + stages + "\nconst int kStages = " + std::to_string(kStages) + ";\n" +
           GlslArray("ivec3", "kColor", color, 3) + GlslArray("ivec3", "kAlpha", alpha, 3) +
           GlslArray("int", "kTexCoordIndex", coordIndex, 1) + GlslArray("bool", "kTextureBound", bound, 1) +
           GlslFlag("kSpecularAdd", key.specularAdd) + GlslFlag("kAlphaTest", key.alphaTest) +
           "const int kAlphaFunc = " + std::to_string(key.alphaFunc) + ";\n" + GlslFlag("kFog", key.fog);
}

// Deletes every program built; entries whose build failed hold 0 and are skipped.
GlProgram::~GlProgram() {
    for (const auto& [key, variant] : variants_) {
        if (variant.program != 0) {
            glDeleteProgram(variant.program);
        }
    }
}

// Compiles both shaders and links them, returning the program name, or 0 after logging the reason
// on any failure.
GLuint GlProgram::Link(const VertexKey& vertexKey, const StageKey& stages) {
    const GlShader vertex = Compile(GL_VERTEX_SHADER, VertexConstants(vertexKey), kVertexSource);
    const GlShader fragment = Compile(GL_FRAGMENT_SHADER, StageConstants(stages), kFragmentSource);
    if (vertex.Name() == 0 || fragment.Name() == 0) {
        return 0;
    }
    // Creation and linking go through GlCompiler, as the shaders' compilation does.
    const GLuint program = GlCompiler::CreateProgram();
    glAttachShader(program, vertex.Name());
    glAttachShader(program, fragment.Name());
    GlCompiler::Link(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteProgram(program);
        LogMessage(GetLogStream(), 0, "Fixed-function shader does not link");
        return 0;
    }
    // Uniforms are set on the current program, so the new program is made current before its
    // samplers are set; current_ follows so Apply does not bind it again.
    glUseProgram(program);
    current_ = program;
    // Each uTextures element reads the unit with its own index, so stage i samples what is bound
    // on unit i.
    const GLint units[kStages] = {0, 1, 2};
    glUniform1iv(glGetUniformLocation(program, "uTextures"), kStages, units);
    return program;
}

// Returns false when that first pair does not compile or link.
bool GlProgram::Build() {
    // One program with the default set-up is built up front, so a driver
    // that cannot build the drawing programs fails at device creation; the
    // rest come from the same source and, like every stage set-up, are
    // made on first use.
    return VariantFor(VertexKey{}, StageKeyOf(DeviceState::Defaults(true))) != nullptr;
}

// Returns the cached variant for the key pair, building it on first sight, or null when its
// program failed.
GlProgram::Variant* GlProgram::VariantFor(const VertexKey& vertexKey, const StageKey& stages) {
    // try_emplace adds a default Variant only when the pair is new, so each pair is compiled at
    // most once; a failed build stays in the map with program 0 and is not retried.
    const auto [it, added] = variants_.try_emplace({vertexKey, stages});
    if (added) {
        Variant& variant = it->second;
        variant.program = Link(vertexKey, stages);
        // Stored so ApplyLights uploads no more lights than this program's kLightSlots arrays
        // hold.
        variant.lightCount = vertexKey.lightCount;
        // Only the count is checked: the names must also follow UniformSlot's order, or each slot
        // reads another uniform's location.
        static_assert(std::size(kUniformNames) == kUniformSlots);
        // The compiler drops uniforms a variant does not use, and their location comes back as -1.
        // GL ignores glUniform calls at -1, so the Apply methods need not know which uniforms
        // exist.
        for (int slot = 0; variant.program != 0 && slot < kUniformSlots; ++slot) {
            variant.locations[slot] = glGetUniformLocation(variant.program, kUniformNames[slot]);
        }
    }
    return it->second.program != 0 ? &it->second : nullptr;
}

// Reads the variant Apply last bound, so the Apply* uploads must run only after Apply sets bound_.
GLint GlProgram::Location(UniformSlot slot) const { return bound_->locations[slot]; }

// Uploads the world-view, normal and projection matrices and the screen mapping for
// pre-transformed vertices. These depend on the transforms or the viewport, which is why Apply
// stales this group on either.
void GlProgram::ApplyTransforms(const DeviceState& state) {
    // World then view: with D3D row vectors, v * world * view.
    const D3DMATRIX worldView = MultiplyMatrix(state.world, state.view);
    // The shift comes after the projection, so it moves the clip-space output.
    const D3DMATRIX projection = MultiplyMatrix(state.projection, HalfPixelShift(state.viewport));
    glUniformMatrix4fv(Location(kUniformWorldView), 1, GL_FALSE, &worldView.m[0][0]);
    const std::array<float, 9> normalMatrix = NormalMatrix(worldView);
    glUniformMatrix3fv(Location(kUniformNormalMatrix), 1, GL_FALSE, normalMatrix.data());
    glUniformMatrix4fv(Location(kUniformProjection), 1, GL_FALSE, &projection.m[0][0]);

    const D3DVIEWPORT9& viewport = state.viewport;
    const float width = static_cast<float>(viewport.Width);
    const float height = static_cast<float>(viewport.Height);
    // ndc.x = 2 (x + right - X) / W - 1 and ndc.y = 1 - 2 (y + down - Y) / H.
    const float scaleX = 2.0f / width;
    const float scaleY = -2.0f / height;
    // Example: an 800 x 600 viewport at 0, 0 with no pixel shift gives uScreen (0.0025, -1,
    // -1/300, 1). Pixel x 400 maps to 0, pixel y 0 maps to 1 at the top, and y 600 maps to -1.
    glUniform4f(Location(kUniformScreen), scaleX, (kPixelShiftRight - static_cast<float>(viewport.X)) * scaleX - 1.0f, scaleY,
                1.0f + (kPixelShiftDown - static_cast<float>(viewport.Y)) * scaleY);
}

// Uploads the colour, fog and alpha-reference values that are uniforms; the on-off switches for
// fog, alpha test and specular live in StageKey as constants instead.
void GlProgram::ApplyRenderStates(const DeviceState& state) {
    const DWORD* rs = state.renderStates;
    glUniform4fv(Location(kUniformAmbient), 1, ColorOf(rs[D3DRS_AMBIENT]).data());
    glUniform4fv(Location(kUniformTextureFactor), 1, ColorOf(rs[D3DRS_TEXTUREFACTOR]).data());

    // D3DFOGMODE's values are passed as they stand, matching the numbering fx_FogFactor tests.
    const D3DFOGMODE fog = state.FogMode();
    glUniform1i(Location(kUniformFogMode), static_cast<GLint>(fog));
    glUniform1i(Location(kUniformRangeFog), rs[D3DRS_RANGEFOGENABLE] != FALSE);
    // Fog start, end and density are held as DWORDs in the render states and converted by
    // DwordToFloat.
    glUniform3f(Location(kUniformFogParams), DwordToFloat(rs[D3DRS_FOGSTART]), DwordToFloat(rs[D3DRS_FOGEND]),
                DwordToFloat(rs[D3DRS_FOGDENSITY]));
    // Only the first three of ColorOf's four values are read, so the fog colour's alpha is
    // dropped.
    glUniform3fv(Location(kUniformFogColor), 1, ColorOf(rs[D3DRS_FOGCOLOR]).data());

    // Only the low byte counts; the shader rounds alpha to 0..255 before comparing, so an alpha of
    // 0.5 becomes floor(128.0) = 128.
    glUniform1f(Location(kUniformAlphaRef), static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
}

// Packs the first count enabled lights in index order, the same order VertexKeyOf gave lightTypes,
// so uniform slot i matches the light function compiled for slot i.
void GlProgram::ApplyLights(const DeviceState& state, GLsizei count) {
    LightUniforms lights;
    // Stopping at count keeps the upload within the program's kLightSlots arrays; an unlit variant
    // has count 0 and uploads no lights.
    for (UINT i = 0; i < kMaxLights && lights.count < count; ++i) {
        if (state.lightEnabled[i]) {
            // Positions and directions are put into view space here, which is why Apply also
            // re-uploads lights when the transforms change.
            lights.Add(state.lights[i], state.view);
        }
    }
    const GLsizei n = lights.count;
    glUniform4fv(Location(kUniformLightDiffuse), n, &lights.diffuse[0][0]);
    glUniform4fv(Location(kUniformLightSpecular), n, &lights.specular[0][0]);
    glUniform4fv(Location(kUniformLightAmbient), n, &lights.ambient[0][0]);
    glUniform3fv(Location(kUniformLightPosition), n, &lights.position[0][0]);
    glUniform3fv(Location(kUniformLightDirection), n, &lights.direction[0][0]);
    glUniform1fv(Location(kUniformLightRange), n, lights.range);
    glUniform3fv(Location(kUniformLightAttenuation), n, &lights.attenuation[0][0]);
    glUniform3fv(Location(kUniformLightSpot), n, &lights.spot[0][0]);

    const D3DMATERIAL9& material = state.material;
    // Each D3DCOLORVALUE's four floats start at r, so that address passes the whole colour.
    glUniform4fv(Location(kUniformMaterialDiffuse), 1, &material.Diffuse.r);
    glUniform4fv(Location(kUniformMaterialAmbient), 1, &material.Ambient.r);
    glUniform4fv(Location(kUniformMaterialSpecular), 1, &material.Specular.r);
    glUniform4fv(Location(kUniformMaterialEmissive), 1, &material.Emissive.r);
    glUniform1f(Location(kUniformMaterialPower), material.Power);
}

// Reads the texture stages and the relevant render states into the key that picks the fragment
// program; only what changes the generated code is stored.
GlProgram::StageKey GlProgram::StageKeyOf(const DeviceState& state) {
    StageKey key;
    for (int i = 0; i < kStages; ++i) {
        const DWORD* stage = state.stageStates[i];
        // A disabled colour op ends the chain: later stages' settings stay out of the key, so they
        // do not split the cache.
        if (stage[D3DTSS_COLOROP] == D3DTOP_DISABLE) {
            // The stages from here on are never run.
            key.stages[i * kStageFields] = D3DTOP_DISABLE;
            break;
        }
        const GLint fields[kStageFields] = {
            static_cast<GLint>(stage[D3DTSS_COLOROP]),
            static_cast<GLint>(stage[D3DTSS_COLORARG1]),
            static_cast<GLint>(stage[D3DTSS_COLORARG2]),
            static_cast<GLint>(stage[D3DTSS_ALPHAOP]),
            static_cast<GLint>(stage[D3DTSS_ALPHAARG1]),
            static_cast<GLint>(stage[D3DTSS_ALPHAARG2]),
            static_cast<GLint>(stage[D3DTSS_TEXCOORDINDEX] & 0xFFFF),
            state.textures[i] != nullptr && state.textures[i]->GetType() == D3DRTYPE_TEXTURE};
        std::copy(std::begin(fields), std::end(fields), key.stages.begin() + i * kStageFields);
    }
    const DWORD* rs = state.renderStates;
    key.specularAdd = rs[D3DRS_SPECULARENABLE] != FALSE;
    key.alphaTest = rs[D3DRS_ALPHATESTENABLE] != FALSE;
    // With the test off, the function is stored as 0, so set-ups that differ only in an unused
    // function share one program.
    key.alphaFunc = key.alphaTest != 0 ? static_cast<GLint>(rs[D3DRS_ALPHAFUNC]) : 0;
    key.fog = state.FogMode() != D3DFOG_NONE;
    return key;
}

// Reads the lighting and fog set-up into the key that picks the vertex program.
GlProgram::VertexKey GlProgram::VertexKeyOf(const DeviceState& state, const VertexLayout& layout) {
    VertexKey key;
    // Pre-transformed vertices skip lighting and fog in the shader, so the key carries only that
    // flag and every such set-up shares one program.
    if (layout.preTransformed) {
        key.flags = kPreTransformed;
        return key;
    }
    const DWORD* rs = state.renderStates;
    key.flags = (state.FogMode() != D3DFOG_NONE ? kFog : 0);
    // Without lighting, the lights and material sources never reach the code, so they stay at
    // their defaults in the key.
    if (rs[D3DRS_LIGHTING] == FALSE) {
        return key;
    }
    key.flags |= kLighting;
    // lightTypes gets one entry per enabled light, in index order, and lightCount their number.
    for (UINT i = 0; i < kMaxLights; ++i) {
        if (state.lightEnabled[i]) {
            key.lightTypes[key.lightCount++] = static_cast<GLint>(state.lights[i].Type);
        }
    }
    key.specular = rs[D3DRS_SPECULARENABLE] != FALSE;
    key.localViewer = rs[D3DRS_LOCALVIEWER] != FALSE;
    key.normalize = rs[D3DRS_NORMALIZENORMALS] != FALSE;
    // A source the vertices lack falls back to the material.
    const D3DRENDERSTATETYPE sources[4] = {D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE,
                                           D3DRS_AMBIENTMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE};
    for (int i = 0; i < 4; ++i) {
        // With COLORVERTEX off, every source is the material.
        const DWORD source = rs[D3DRS_COLORVERTEX] != FALSE ? rs[sources[i]] : D3DMCS_MATERIAL;
        // The shader's Source reads aDiffuse for D3DMCS_COLOR1 and aSpecular for D3DMCS_COLOR2, so
        // each needs that colour in the layout: a COLOR2 source on a layout without specular is
        // stored as D3DMCS_MATERIAL.
        const bool present = (source == D3DMCS_COLOR1 && layout.diffuse >= 0) ||
                             (source == D3DMCS_COLOR2 && layout.specular >= 0);
        key.colorSources[i] = present ? static_cast<GLint>(source) : static_cast<GLint>(D3DMCS_MATERIAL);
    }
    return key;
}

// Reports whether the variant's copy of a group is behind and marks it current. With generation_
// at 5 and uploaded at 3, it returns true and stores 5; the next call returns false until the
// group's generation moves again.
bool GlProgram::TakeStale(Variant& variant, Group group) const {
    if (variant.uploaded[group] == generation_[group]) {
        return false;
    }
    variant.uploaded[group] = generation_[group];
    return true;
}

// Makes the program for the current state current and brings its uniforms up to date; returns
// false when that program cannot be built.
bool GlProgram::Apply(const DeviceState& state, DWORD fvf) {
    // Dirty bits bump a counter per group rather than uploading now, because the program that will
    // draw is not yet known and other programs must catch up when next used.
    if ((state.dirty & (kDirtyTransforms | kDirtyViewport)) != 0) {
        ++generation_[kTransformGroup];
    }
    if ((state.dirty & kDirtyRenderStates) != 0) {
        ++generation_[kRenderStateGroup];
    }
    // Lights are held in view space, so a transform change also stales them.
    if ((state.dirty & (kDirtyLights | kDirtyTransforms)) != 0) {
        ++generation_[kLightGroup];
    }
    const VertexLayout layout = VertexLayout::FromFvf(fvf);
    Variant* variant = VariantFor(VertexKeyOf(state, layout), StageKeyOf(state));
    if (variant == nullptr) {
        return false;
    }
    // current_ spares a glUseProgram when consecutive draws share a program.
    if (current_ != variant->program) {
        glUseProgram(variant->program);
        current_ = variant->program;
    }
    bound_ = variant;
    // Each variant keeps its own uniforms: bring the stale groups up to date.
    if (TakeStale(*variant, kTransformGroup)) {
        ApplyTransforms(state);
    }
    if (TakeStale(*variant, kRenderStateGroup)) {
        ApplyRenderStates(state);
    }
    if (TakeStale(*variant, kLightGroup)) {
        // lightCount comes from the variant rather than the state, so the upload matches the
        // arrays this program was compiled with.
        ApplyLights(state, variant->lightCount);
    }
    return true;
}

}  // namespace plat::gfx
