/*
 * Maps the names effect files use for render, sampler and texture-stage states to their state
 * numbers, and the names of their constants to values. Find scans kStates in order, matching both
 * the kind and the name through the case-insensitive SameName. FindValue then turns value text
 * into a number for the entry Find returned. Bool states accept true and false, and Named states
 * look the text up in their null-ended list. Number and Float states carry no list, so FindValue
 * returns false for them.
 */
#include "platform/gfxx/EffectStateTable.h"

#include <cctype>

#include "platform/gfx/GfxTypes.h"

namespace plat::gfxx {
namespace {

using namespace plat::gfx;
using K = EffectStateKind;
using V = EffectStateValue;

// Used by ZFunc and AlphaFunc. Every list here ends with a {nullptr, 0} entry, and FindValue's
// loop stops only there, so a list without one would be read past its end.
constexpr EffectValueName kCompare[] = {
    {"Never", D3DCMP_NEVER},     {"Less", D3DCMP_LESS},         {"Equal", D3DCMP_EQUAL},
    {"LessEqual", D3DCMP_LESSEQUAL}, {"Greater", D3DCMP_GREATER}, {"NotEqual", D3DCMP_NOTEQUAL},
    {"GreaterEqual", D3DCMP_GREATEREQUAL}, {"Always", D3DCMP_ALWAYS}, {nullptr, 0},
};
// Shared by SrcBlend and DestBlend.
constexpr EffectValueName kBlend[] = {
    {"Zero", D3DBLEND_ZERO},
    {"One", D3DBLEND_ONE},
    {"SrcColor", D3DBLEND_SRCCOLOR},
    {"InvSrcColor", D3DBLEND_INVSRCCOLOR},
    {"SrcAlpha", D3DBLEND_SRCALPHA},
    {"InvSrcAlpha", D3DBLEND_INVSRCALPHA},
    {"DestAlpha", D3DBLEND_DESTALPHA},
    {"InvDestAlpha", D3DBLEND_INVDESTALPHA},
    {"DestColor", D3DBLEND_DESTCOLOR},
    {"InvDestColor", D3DBLEND_INVDESTCOLOR},
    {"SrcAlphaSat", D3DBLEND_SRCALPHASAT},
    {nullptr, 0},
};
// Used only by BlendOp.
constexpr EffectValueName kBlendOp[] = {
    {"Add", D3DBLENDOP_ADD}, {"Subtract", D3DBLENDOP_SUBTRACT}, {"RevSubtract", D3DBLENDOP_REVSUBTRACT},
    {"Min", D3DBLENDOP_MIN}, {"Max", D3DBLENDOP_MAX},           {nullptr, 0},
};
// Used only by CullMode.
constexpr EffectValueName kCull[] = {
    {"None", D3DCULL_NONE}, {"CW", D3DCULL_CW}, {"CCW", D3DCULL_CCW}, {nullptr, 0}};
// Shared by FogVertexMode and FogTableMode.
constexpr EffectValueName kFog[] = {
    {"None", D3DFOG_NONE}, {"Exp", D3DFOG_EXP}, {"Exp2", D3DFOG_EXP2}, {"Linear", D3DFOG_LINEAR}, {nullptr, 0}};
constexpr EffectValueName kFill[] = {
    {"Point", D3DFILL_POINT}, {"Wireframe", D3DFILL_WIREFRAME}, {"Solid", D3DFILL_SOLID}, {nullptr, 0}};
// Used only by ShadeMode.
constexpr EffectValueName kShade[] = {{"Flat", D3DSHADE_FLAT}, {"Gouraud", D3DSHADE_GOURAUD}, {nullptr, 0}};
// Shared by the diffuse, specular, ambient and emissive material source states.
constexpr EffectValueName kMaterialSource[] = {
    {"Material", D3DMCS_MATERIAL}, {"Color1", D3DMCS_COLOR1}, {"Color2", D3DMCS_COLOR2}, {nullptr, 0}};
// Used by ColorOp and AlphaOp; only these seven operations are accepted by name.
constexpr EffectValueName kTextureOp[] = {
    {"Disable", D3DTOP_DISABLE},       {"SelectArg1", D3DTOP_SELECTARG1}, {"SelectArg2", D3DTOP_SELECTARG2},
    {"Modulate", D3DTOP_MODULATE},     {"Modulate2x", D3DTOP_MODULATE2X}, {"Modulate4x", D3DTOP_MODULATE4X},
    {"Add", D3DTOP_ADD},               {nullptr, 0},
};
// Used by the four colour and alpha argument states and by ResultArg.
constexpr EffectValueName kTextureArg[] = {
    {"Diffuse", D3DTA_DIFFUSE}, {"Current", D3DTA_CURRENT},   {"Texture", D3DTA_TEXTURE},
    {"TFactor", D3DTA_TFACTOR}, {"Specular", D3DTA_SPECULAR}, {nullptr, 0},
};
// Shared by AddressU, AddressV and AddressW.
constexpr EffectValueName kAddress[] = {
    {"Wrap", D3DTADDRESS_WRAP},     {"Mirror", D3DTADDRESS_MIRROR}, {"Clamp", D3DTADDRESS_CLAMP},
    {"Border", D3DTADDRESS_BORDER}, {nullptr, 0},
};
// Shared by MagFilter, MinFilter and MipFilter.
constexpr EffectValueName kFilter[] = {
    {"None", D3DTEXF_NONE},
    {"Point", D3DTEXF_POINT},
    {"Linear", D3DTEXF_LINEAR},
    {"Anisotropic", D3DTEXF_ANISOTROPIC},
    {nullptr, 0},
};

// Each row gives a state's kind, its name, its state number, how its value is written, and the
// names list for Named rows. Find takes the first match in this order, so a name repeated within
// one kind would hide the later row. The same name under two different kinds does not clash,
// because the kind is compared too.
constexpr EffectStateInfo kStates[] = {
    {K::Render, "ZEnable", D3DRS_ZENABLE, V::Bool, nullptr},
    {K::Render, "ZWriteEnable", D3DRS_ZWRITEENABLE, V::Bool, nullptr},
    {K::Render, "ZFunc", D3DRS_ZFUNC, V::Named, kCompare},
    {K::Render, "AlphaBlendEnable", D3DRS_ALPHABLENDENABLE, V::Bool, nullptr},
    {K::Render, "SrcBlend", D3DRS_SRCBLEND, V::Named, kBlend},
    {K::Render, "DestBlend", D3DRS_DESTBLEND, V::Named, kBlend},
    {K::Render, "BlendOp", D3DRS_BLENDOP, V::Named, kBlendOp},
    {K::Render, "AlphaTestEnable", D3DRS_ALPHATESTENABLE, V::Bool, nullptr},
    {K::Render, "AlphaRef", D3DRS_ALPHAREF, V::Number, nullptr},
    {K::Render, "AlphaFunc", D3DRS_ALPHAFUNC, V::Named, kCompare},
    {K::Render, "CullMode", D3DRS_CULLMODE, V::Named, kCull},
    {K::Render, "Lighting", D3DRS_LIGHTING, V::Bool, nullptr},
    {K::Render, "SpecularEnable", D3DRS_SPECULARENABLE, V::Bool, nullptr},
    {K::Render, "Ambient", D3DRS_AMBIENT, V::Number, nullptr},
    {K::Render, "FogEnable", D3DRS_FOGENABLE, V::Bool, nullptr},
    {K::Render, "FogColor", D3DRS_FOGCOLOR, V::Number, nullptr},
    {K::Render, "FogStart", D3DRS_FOGSTART, V::Float, nullptr},
    {K::Render, "FogEnd", D3DRS_FOGEND, V::Float, nullptr},
    {K::Render, "FogDensity", D3DRS_FOGDENSITY, V::Float, nullptr},
    {K::Render, "FogVertexMode", D3DRS_FOGVERTEXMODE, V::Named, kFog},
    {K::Render, "FogTableMode", D3DRS_FOGTABLEMODE, V::Named, kFog},
    {K::Render, "ColorWriteEnable", D3DRS_COLORWRITEENABLE, V::Number, nullptr},
    {K::Render, "TextureFactor", D3DRS_TEXTUREFACTOR, V::Number, nullptr},
    {K::Render, "DitherEnable", D3DRS_DITHERENABLE, V::Bool, nullptr},
    {K::Render, "Clipping", D3DRS_CLIPPING, V::Bool, nullptr},
    {K::Render, "MultiSampleAntialias", D3DRS_MULTISAMPLEANTIALIAS, V::Bool, nullptr},
    {K::Render, "FillMode", D3DRS_FILLMODE, V::Named, kFill},
    {K::Render, "ShadeMode", D3DRS_SHADEMODE, V::Named, kShade},
    {K::Render, "ColorVertex", D3DRS_COLORVERTEX, V::Bool, nullptr},
    {K::Render, "NormalizeNormals", D3DRS_NORMALIZENORMALS, V::Bool, nullptr},
    {K::Render, "DiffuseMaterialSource", D3DRS_DIFFUSEMATERIALSOURCE, V::Named, kMaterialSource},
    {K::Render, "SpecularMaterialSource", D3DRS_SPECULARMATERIALSOURCE, V::Named, kMaterialSource},
    {K::Render, "AmbientMaterialSource", D3DRS_AMBIENTMATERIALSOURCE, V::Named, kMaterialSource},
    {K::Render, "EmissiveMaterialSource", D3DRS_EMISSIVEMATERIALSOURCE, V::Named, kMaterialSource},
    {K::Sampler, "AddressU", D3DSAMP_ADDRESSU, V::Named, kAddress},
    {K::Sampler, "AddressV", D3DSAMP_ADDRESSV, V::Named, kAddress},
    {K::Sampler, "AddressW", D3DSAMP_ADDRESSW, V::Named, kAddress},
    {K::Sampler, "BorderColor", D3DSAMP_BORDERCOLOR, V::Number, nullptr},
    {K::Sampler, "MagFilter", D3DSAMP_MAGFILTER, V::Named, kFilter},
    {K::Sampler, "MinFilter", D3DSAMP_MINFILTER, V::Named, kFilter},
    {K::Sampler, "MipFilter", D3DSAMP_MIPFILTER, V::Named, kFilter},
    {K::Sampler, "MaxMipLevel", D3DSAMP_MAXMIPLEVEL, V::Number, nullptr},
    {K::Sampler, "MaxAnisotropy", D3DSAMP_MAXANISOTROPY, V::Number, nullptr},
    {K::Stage, "ColorOp", D3DTSS_COLOROP, V::Named, kTextureOp},
    {K::Stage, "ColorArg1", D3DTSS_COLORARG1, V::Named, kTextureArg},
    {K::Stage, "ColorArg2", D3DTSS_COLORARG2, V::Named, kTextureArg},
    {K::Stage, "AlphaOp", D3DTSS_ALPHAOP, V::Named, kTextureOp},
    {K::Stage, "AlphaArg1", D3DTSS_ALPHAARG1, V::Named, kTextureArg},
    {K::Stage, "AlphaArg2", D3DTSS_ALPHAARG2, V::Named, kTextureArg},
    {K::Stage, "TexCoordIndex", D3DTSS_TEXCOORDINDEX, V::Number, nullptr},
    {K::Stage, "ResultArg", D3DTSS_RESULTARG, V::Named, kTextureArg},
};

}  // namespace

// Equal when both strings have the same length and every byte matches after tolower, so "zenable"
// equals "ZEnable" and two empty strings are equal.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Each byte is cast to unsigned char because std::tolower is undefined for negative values
        // other than EOF, which plain char bytes above 0x7F would be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A linear scan of the whole table, returning a pointer into the static array that is valid for
// the program's life.
const EffectStateInfo* EffectStateTable::Find(EffectStateKind kind, std::string_view name) {
    for (const EffectStateInfo& info : kStates) {
        if (info.kind == kind && SameName(info.name, name)) {
            return &info;
        }
    }
    return nullptr;
}

// Leaves *value untouched whenever it returns false.
bool EffectStateTable::FindValue(const EffectStateInfo& info, std::string_view name, uint32_t* value) {
    // For example, "TRUE" gives 1 and "False" gives 0, while "1" or "yes" is rejected rather than
    // read as a number.
    if (info.valueKind == EffectStateValue::Bool) {
        if (SameName(name, "true") || SameName(name, "false")) {
            *value = SameName(name, "true") ? 1u : 0u;
            return true;
        }
        return false;
    }
    // Number and Float rows have no list, so their text is never matched here.
    if (info.values == nullptr) {
        return false;
    }
    // Walks the list up to its null-name terminator and takes the first case-insensitive match.
    for (const EffectValueName* entry = info.values; entry->name != nullptr; ++entry) {
        if (SameName(entry->name, name)) {
            *value = entry->value;
            return true;
        }
    }
    return false;
}

}  // namespace plat::gfxx
