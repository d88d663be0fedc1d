#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <compare>
#include <map>
#include <string>
#include <utility>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/VertexLayout.h"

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
// D3D samples pixel centres at whole coordinates, GL half a pixel further
// on: geometry moves half a pixel right and down. On a tie GL keeps the
// pixels below an edge where D3D keeps those above; moving up by a little
// more than the rasteriser's sub-pixel step keeps D3D's.
constexpr float kPixelShiftRight = 0.5f;
constexpr float kPixelShiftDown = 0.5f - 1.0f / 128.0f;

// GLSL shared by the fixed-function stage and effect programs:
// fx_FogFactor(distance, mode, (start, end, density)) is the share of the
// colour the device's fog leaves at that distance from the eye (mode as
// D3DFOGMODE; 1 without fog).
extern const char* const kGlslFogFactor;

class GlProgram {
public:
    static constexpr int kStages = 3;

    // Vertex flags: which vertex work a draw needs.
    static constexpr int kPreTransformed = 1;
    static constexpr int kLighting = 2;
    static constexpr int kFog = 4;

    // What the vertex stage does, compiled into its program: the flags and,
    // under lighting, the lights' set-up and where the colours come from.
    // The lights' colours, places and ranges stay uniforms, so moving or
    // recolouring a light needs no new program.
    struct VertexKey {
        GLint flags = 0;
        GLint lightCount = 0;
        // The enabled lights' types (D3DLIGHTTYPE) in slot order.
        std::array<GLint, kMaxLights> lightTypes{};
        GLint specular = 0;
        GLint localViewer = 0;
        GLint normalize = 0;
        // Diffuse, specular, ambient, emissive: 0 the material, 1 the
        // vertex diffuse, 2 the vertex specular colour.
        std::array<GLint, 4> colorSources{};
        auto operator<=>(const VertexKey&) const = default;
    };

    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Build();
    // Picks the program the state needs, made on first use, and uploads
    // what changed for it. False, with nothing bound, when that program
    // cannot be made.
    bool Apply(const DeviceState& state, DWORD fvf);
    // Another program (an effect's) was bound since the last Apply.
    void ForgetBinding() { current_ = 0; }

    static VertexKey VertexKeyOf(const DeviceState& state, const VertexLayout& layout);

private:
    // Per stage: colour operation and arguments, alpha operation and
    // arguments, texture coordinate set, whether a 2-D texture is bound.
    static constexpr int kStageFields = 8;

    enum Group { kTransformGroup, kRenderStateGroup, kLightGroup, kGroups };

    enum UniformSlot {
        kUniformAlphaRef,
        kUniformAmbient,
        kUniformFogColor,
        kUniformFogMode,
        kUniformFogParams,
        kUniformLightAmbient,
        kUniformLightAttenuation,
        kUniformLightDiffuse,
        kUniformLightDirection,
        kUniformLightPosition,
        kUniformLightRange,
        kUniformLightSpecular,
        kUniformLightSpot,
        kUniformMaterialAmbient,
        kUniformMaterialDiffuse,
        kUniformMaterialEmissive,
        kUniformMaterialPower,
        kUniformMaterialSpecular,
        kUniformNormalMatrix,
        kUniformProjection,
        kUniformRangeFog,
        kUniformScreen,
        kUniformTextureFactor,
        kUniformWorldView,
        kUniformSlots
    };

    // What the pixel stage does, compiled into its program: the stages up to
    // the first disabled one, specular sum, alpha test and fog.
    struct StageKey {
        std::array<GLint, kStages * kStageFields> stages{};
        GLint specularAdd = 0;
        GLint alphaTest = 0;
        GLint alphaFunc = 0;
        GLint fog = 0;
        auto operator<=>(const StageKey&) const = default;
    };

    struct Variant {
        GLuint program = 0;
        GLsizei lightCount = 0;
        // Looked up once at the link: a lookup by name costs every draw.
        std::array<GLint, kUniformSlots> locations{};
        uint32_t uploaded[kGroups] = {};
    };

    static StageKey StageKeyOf(const DeviceState& state);
    // The vertex source's first lines: the key's work as constants.
    static std::string VertexConstants(const VertexKey& key);
    // The fragment source's first lines: the key's work as constants.
    static std::string StageConstants(const StageKey& key);
    GLuint Link(const VertexKey& vertex, const StageKey& stages);
    // The variant, linked on first use; null when it does not link.
    Variant* VariantFor(const VertexKey& vertex, const StageKey& stages);
    // The bound variant's location of the uniform.
    GLint Location(UniformSlot slot) const;
    // True once when the group changed since the variant last had it.
    bool TakeStale(Variant& variant, Group group) const;
    void ApplyTransforms(const DeviceState& state);
    void ApplyRenderStates(const DeviceState& state);
    void ApplyLights(const DeviceState& state, GLsizei count);

    std::map<std::pair<VertexKey, StageKey>, Variant> variants_;
    // Bumped when a group changes; starts ahead of every variant's copy.
    uint32_t generation_[kGroups] = {1, 1, 1};
    GLuint current_ = 0;
    const Variant* bound_ = nullptr;
};

}  // namespace plat::gfx
