/*
 * Compiles one pass's vertex and fragment program text into a linked GL program. Each stage is
 * wrapped in a GLSL 330 preamble that declares every effect parameter as a uniform, plus fx_
 * helpers for transforms, screen mapping and fog. After linking, FindUniforms records the
 * locations of the fixed fx_ uniforms, gives each texture parameter a unit equal to its texture
 * slot, and lists the other parameters that survived linking. Upload pushes parameter values by
 * version, and Apply binds the program and sets the per-draw device state. Compiler messages are
 * rewritten to point at the effect file's own lines.
 */
#include "platform/gfxx/EffectProgram.h"

#include <cctype>
#include <string>

#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/DriverNames.h"
#include "platform/gfx/GlCompiler.h"
#include "platform/gfx/GlProgram.h"
#include "platform/gfxx/Math.h"

namespace plat::gfxx {
namespace {

const char* const kVersion = "#version 330 core\n";

// Fixes vertex attribute locations 0 to 5; the closing #define main fx_main renames the effect's
// own main so that the epilogue can supply the real one. fx_FogFactor(vec3) calls a three-argument
// fx_FogFactor that none of these strings define, and GLSL needs it declared first, so Build
// places gfx::kGlslFogFactor ahead of this prelude.
const char* const kVertexPrelude = R"(layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTexCoord0;
layout(location = 5) in vec2 aTexCoord1;
uniform mat4 fx_World;
uniform mat4 fx_View;
uniform mat4 fx_Projection;
uniform vec4 fx_Screen;
uniform vec2 fx_PixelShift;
vec4 fx_ScreenPosition(vec4 p) {
    float w = p.w != 0.0 ? 1.0 / p.w : 1.0;
    return vec4((p.xy * fx_Screen.xz + fx_Screen.yw) * w, p.z * w, w);
}
uniform vec4 fx_Ambient;
uniform vec4 fx_Fog;
uniform bool fx_RangeFog;
float fx_FogFactor(vec3 viewPosition) {
    float distance = fx_RangeFog ? length(viewPosition) : abs(viewPosition.z);
    return fx_FogFactor(distance, int(fx_Fog.w), fx_Fog.xyz);
}
#define main fx_main
)";

// Moves gl_Position by half a pixel after the program's own main, so that
// pixel centres fall where the device's fixed-function stage puts them.
const char* const kVertexEpilogue = R"(
#undef main
void main() {
    fx_main();
    gl_Position.xy += fx_PixelShift * gl_Position.w;
}
)";

// fx_Fogged returns the fog colour at factor 0 and the input colour at factor 1.
const char* const kFragmentPrelude = R"(layout(location = 0) out vec4 fragColor;
uniform vec4 fx_FogColor;
vec3 fx_Fogged(vec3 color, float factor) { return mix(fx_FogColor.rgb, color, factor); }
)";

const char* GlslType(EffectValueType type) {
    switch (type) {
        case EffectValueType::Bool:
            return "bool";
        case EffectValueType::Int:
            return "int";
        case EffectValueType::Float2:
            return "vec2";
        case EffectValueType::Float3:
            return "vec3";
        case EffectValueType::Float4:
            return "vec4";
        case EffectValueType::Float4x4:
            return "mat4";
        case EffectValueType::Texture:
            return "sampler2D";
        case EffectValueType::TextureCube:
            return "samplerCube";
        default:
            return "float";
    }
}

// Both stages get the same declarations for every parameter, with textures as samplers; uniforms
// that a stage does not use may be dropped at link, and FindUniforms then gets location -1.
std::string UniformDeclarations(const EffectParameters& parameters) {
    std::string text;
    for (const auto& entry : parameters.Entries()) {
        text += std::string("uniform ") + GlslType(entry->value->Type()) + " " + entry->name + ";\n";
    }
    return text;
}

// Where the digits starting at "at" end; "at" when there are none.
size_t DigitsEnd(const std::string& text, size_t at) {
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
        ++at;
    }
    return at;
}

// "0:12(5): error: ..." becomes "file.fx(12): error: ..."; other lines stay.
std::string WithFileLine(const std::string& line, const std::string& source) {
    // Traced with 0:12(5): error: x, file is 1, number is 4 at the '(' and column is 6 at the ')',
    // giving source(12): error: x.
    const size_t file = DigitsEnd(line, 0);
    if (file == 0 || file >= line.size() || line[file] != ':') {
        return line;
    }
    const size_t number = DigitsEnd(line, file + 1);
    if (number == file + 1 || number >= line.size() || line[number] != '(') {
        return line;
    }
    const size_t column = DigitsEnd(line, number + 1);
    if (column == number + 1 || line.compare(column, 3, "): ") != 0) {
        return line;
    }
    return source + "(" + line.substr(file + 1, number - file - 1) + "): " + line.substr(column + 3);
}

std::string WithFileLines(const std::string& log, const std::string& source) {
    std::string text;
    for (size_t start = 0; start < log.size();) {
        const size_t newline = log.find('\n', start);
        // Each piece keeps its newline, so the rewritten log has the same line breaks.
        const size_t end = newline == std::string::npos ? log.size() : newline + 1;
        text += WithFileLine(log.substr(start, end - start), source);
        start = end;
    }
    return text;
}

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminator. At least one byte is kept so that data() has
    // room, and the text is cut at the first NUL, which gives an empty string for an empty log.
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

// A one-argument #line numbers the next source line, and the program's line is the line of its
// opening brace, where the block's text starts, so compiler line numbers match the effect file.
std::string LineDirective(int line) { return "#line " + std::to_string(line) + "\n"; }

}  // namespace

EffectProgram::~EffectProgram() {
    if (program_ != 0) {
        glDeleteProgram(program_);
        // Pairs with the DriverNames::Made call in Build.
        gfx::DriverNames::Deleted();
    }
}

gfx::GlShader EffectProgram::Compile(GLenum type, const std::string& text, const std::string& source,
                                     std::string* error) const {
    const char* const chars = text.c_str();
    gfx::GlShader shader(type, 1, &chars);
    if (!shader.Compiled()) {
        *error += WithFileLines(InfoLog(shader.Name(), false), source);
        return gfx::GlShader();
    }
    return shader;
}

bool EffectProgram::Build(const EffectParameters& parameters, const EffectPassDecl& pass, const std::string& source,
                          std::string* error) {
    const std::string uniforms = UniformDeclarations(parameters);
    // Order matters: version first, then the uniforms the prelude and program may use, then the
    // fog function before the prelude that calls it, then #line just before the effect text.
    const std::string vertexText = kVersion + uniforms + gfx::kGlslFogFactor + kVertexPrelude +
                                   LineDirective(pass.vertex.line) + pass.vertex.text + kVertexEpilogue;
    const std::string fragmentText =
        kVersion + uniforms + kFragmentPrelude + LineDirective(pass.fragment.line) + pass.fragment.text;
    // Both stages compile before the check, so errors from both reach the caller in one string.
    const gfx::GlShader vertex = Compile(GL_VERTEX_SHADER, vertexText, source, error);
    const gfx::GlShader fragment = Compile(GL_FRAGMENT_SHADER, fragmentText, source, error);
    if (vertex.Name() == 0 || fragment.Name() == 0) {
        return false;
    }
    program_ = gfx::GlCompiler::CreateProgram();
    if (program_ != 0) {
        gfx::DriverNames::Made();
    }
    glAttachShader(program_, vertex.Name());
    glAttachShader(program_, fragment.Name());
    gfx::GlCompiler::Link(program_);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        *error += source + "(" + std::to_string(pass.line) + "): the pass's programs do not link: " +
                  InfoLog(program_, true);
        return false;
    }
    // Locations are looked up only after a successful link.
    FindUniforms(parameters);
    return true;
}

void EffectProgram::FindUniforms(const EffectParameters& parameters) {
    world_ = glGetUniformLocation(program_, "fx_World");
    view_ = glGetUniformLocation(program_, "fx_View");
    projection_ = glGetUniformLocation(program_, "fx_Projection");
    screen_ = glGetUniformLocation(program_, "fx_Screen");
    pixelShift_ = glGetUniformLocation(program_, "fx_PixelShift");
    ambient_ = glGetUniformLocation(program_, "fx_Ambient");
    fog_ = glGetUniformLocation(program_, "fx_Fog");
    rangeFog_ = glGetUniformLocation(program_, "fx_RangeFog");
    fogColor_ = glGetUniformLocation(program_, "fx_FogColor");
    for (const auto& entry : parameters.Entries()) {
        const GLint location = glGetUniformLocation(program_, entry->name.c_str());
        const EffectValueType type = entry->value->Type();
        if (IsTextureType(type)) {
            // The sampler uniform is set once, to the parameter's texture slot: with textures T0
            // and T1 declared, T1 samples unit 1, and Apply binds the device texture of stage 1
            // there. GL ignores a location of -1.
            const auto unit = static_cast<uint32_t>(parameters.TextureSlot(entry->name));
            glProgramUniform1i(program_, location, static_cast<GLint>(unit));
            units_.push_back(unit);
            unitTargets_.push_back(type == EffectValueType::Texture ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP);
        } else if (location >= 0) {
            uniforms_.push_back(Uniform{location, entry->value.get(), 0});
        }
    }
}

// glProgramUniform calls target the program directly, so it does not have to be current.
void EffectProgram::UploadValue(GLuint program, const Uniform& uniform) {
    const EffectParameterValue& value = *uniform.value;
    const float* floats = value.Floats();
    switch (value.Type()) {
        case EffectValueType::Bool:
        case EffectValueType::Int:
            glProgramUniform1i(program, uniform.location, value.Scalar());
            break;
        case EffectValueType::Float2:
            glProgramUniform2fv(program, uniform.location, 1, floats);
            break;
        case EffectValueType::Float3:
            glProgramUniform3fv(program, uniform.location, 1, floats);
            break;
        case EffectValueType::Float4:
            glProgramUniform4fv(program, uniform.location, 1, floats);
            break;
        case EffectValueType::Float4x4:
            // Row-major data as it is: M * v in GLSL is v x M.
            glProgramUniformMatrix4fv(program, uniform.location, 1, GL_FALSE, floats);
            break;
        default:
            glProgramUniform1f(program, uniform.location, floats[0]);
            break;
    }
}

void EffectProgram::Upload(bool all) {
    for (Uniform& uniform : uniforms_) {
        // uploaded starts at 0, which equals the version of a value never changed, so defaults
        // reach GL only through a call with all set; after that, only values whose version moved
        // are sent.
        if (all || uniform.uploaded != uniform.value->Version()) {
            UploadValue(program_, uniform);
            uniform.uploaded = uniform.value->Version();
        }
    }
}

// Uses glUniform on the current program, so it must run after glUseProgram, as Apply does. fx_Fog
// packs start, end, density and the fog mode, and the vertex prelude reads the mode back with
// int(fx_Fog.w).
void EffectProgram::ApplyFog(const gfx::DeviceState& state) {
    const gfx::DWORD* rs = state.renderStates;
    glUniform4fv(ambient_, 1, static_cast<const float*>(D3DXCOLOR(rs[gfx::D3DRS_AMBIENT])));
    glUniform4f(fog_, gfx::DwordToFloat(rs[gfx::D3DRS_FOGSTART]), gfx::DwordToFloat(rs[gfx::D3DRS_FOGEND]),
                gfx::DwordToFloat(rs[gfx::D3DRS_FOGDENSITY]), static_cast<float>(state.FogMode()));
    glUniform1i(rangeFog_, rs[gfx::D3DRS_RANGEFOGENABLE] != gfx::FALSE);
    glUniform4fv(fogColor_, 1, static_cast<const float*>(D3DXCOLOR(rs[gfx::D3DRS_FOGCOLOR])));
}

void EffectProgram::Apply(const gfx::DeviceState& state) {
    glUseProgram(program_);
    // Matrices go as stored with no transpose, matching the row-major convention noted in
    // UploadValue.
    glUniformMatrix4fv(world_, 1, GL_FALSE, &state.world.m[0][0]);
    glUniformMatrix4fv(view_, 1, GL_FALSE, &state.view.m[0][0]);
    glUniformMatrix4fv(projection_, 1, GL_FALSE, &state.projection.m[0][0]);
    const gfx::D3DVIEWPORT9& viewport = state.viewport;
    const float width = static_cast<float>(viewport.Width);
    const float height = static_cast<float>(viewport.Height);
    // ndc.x = 2 (x - X) / W - 1 and ndc.y = 1 - 2 (y - Y) / H.
    glUniform4f(screen_, 2.0f / width, -2.0f * static_cast<float>(viewport.X) / width - 1.0f, -2.0f / height,
                1.0f + 2.0f * static_cast<float>(viewport.Y) / height);
    // After the divide by w, 2 / W in clip space is one pixel, so the epilogue moves by
    // kPixelShiftRight pixels right and kPixelShiftDown pixels down, with the sign flipped because
    // NDC y points up.
    glUniform2f(pixelShift_, 2.0f * gfx::kPixelShiftRight / width, -2.0f * gfx::kPixelShiftDown / height);
    ApplyFog(state);
    for (size_t i = 0; i < units_.size(); ++i) {
        // A unit at or beyond gfx::kMaxTextureStages, or a stage with no texture, gets texture 0.
        const gfx::BaseTexture* texture = units_[i] < gfx::kMaxTextureStages ? state.textures[units_[i]] : nullptr;
        glActiveTexture(GL_TEXTURE0 + units_[i]);
        glBindTexture(unitTargets_[i], texture != nullptr ? texture->Handle() : 0);
    }
    // Leaves unit 0 as the active texture unit on return.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace plat::gfxx
