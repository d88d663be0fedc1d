// Effects on the recording device: parameters, techniques and the states a
// technique saves and restores.
#include <gtest/gtest.h>

#include "EffectFixture.h"

namespace gfxtest {
namespace {

using namespace plat::gfxx;

// Each test compiles its effect with Make and stops at once if that gives null, printing errors_
// with the failure.
class EffectTest : public EffectFixture {
protected:
    void SetUp() override { Open(true); }
};

// Parameters are listed in declaration order, so expected[i] must follow the effect source line
// for line; adding or moving a declaration means editing both.
TEST_F(EffectTest, ParametersAreFoundByNameAndIndexWithTheirTypes) {
    Owned<Effect> effect = Make(R"(
bool on = true;
int Forward = 3;
float SpeedRatio = 0.5;
float3 g_vLight;
float4x4 g_mWorld;
texture tex0;
texture tex1;
textureCube tex3;
technique T { pass { } pass { } }
)");
    ASSERT_NE(effect, nullptr) << errors_;
    struct Expected {
        const char* name;
        D3DXPARAMETER_CLASS cls;
        D3DXPARAMETER_TYPE type;
        uint32_t rows;
        uint32_t columns;
    };
    // Object parameters such as textures report zero rows and columns; a float3 is a 1 x 3 vector
    // and a float4x4 a 4 x 4 matrix in rows.
    const Expected expected[] = {
        {"on", D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1},          {"Forward", D3DXPC_SCALAR, D3DXPT_INT, 1, 1},
        {"SpeedRatio", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1}, {"g_vLight", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3},
        {"g_mWorld", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4}, {"tex0", D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0},
        {"tex1", D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0},     {"tex3", D3DXPC_OBJECT, D3DXPT_TEXTURECUBE, 0, 0},
    };
    D3DXEFFECT_DESC desc{};
    ASSERT_EQ(effect->GetDesc(&desc), S_OK);
    // ASSERT rather than EXPECT: the loop below indexes expected by the reported count, so a
    // larger count would read past the array.
    ASSERT_EQ(desc.Parameters, std::size(expected));
    EXPECT_EQ(desc.Techniques, 1u);
    for (uint32_t i = 0; i < desc.Parameters; ++i) {
        // A parameter reached by index must be the same handle as the one reached by name; nullptr
        // as the parent means top-level parameters.
        const D3DXHANDLE handle = effect->GetParameter(nullptr, i);
        EXPECT_EQ(handle, effect->GetParameterByName(nullptr, expected[i].name));
        D3DXPARAMETER_DESC parameter{};
        ASSERT_EQ(effect->GetParameterDesc(handle, &parameter), S_OK);
        EXPECT_STREQ(parameter.Name, expected[i].name);
        EXPECT_EQ(parameter.Class, expected[i].cls) << i;
        EXPECT_EQ(parameter.Type, expected[i].type) << i;
        EXPECT_EQ(parameter.Rows, expected[i].rows) << i;
        EXPECT_EQ(parameter.Columns, expected[i].columns) << i;
    }
    // One past the last index, and a name that is not declared (the source has tex3 but no tex2),
    // both give a null handle rather than an error code.
    EXPECT_EQ(effect->GetParameter(nullptr, desc.Parameters), nullptr);
    EXPECT_EQ(effect->GetParameterByName(nullptr, "tex2"), nullptr);

    // Starting values, and reads across scalar types.
    int32_t forward = 0;
    float ratio = 0.0f;
    BOOL on = FALSE;
    // These getters take a name where GetParameterDesc took a handle; each must return the initial
    // value written in the source.
    EXPECT_EQ(effect->GetInt("Forward", &forward), S_OK);
    EXPECT_EQ(forward, 3);
    EXPECT_EQ(effect->GetFloat("SpeedRatio", &ratio), S_OK);
    EXPECT_EQ(ratio, 0.5f);
    EXPECT_EQ(effect->GetBool("on", &on), S_OK);
    EXPECT_EQ(on, TRUE);
    uint32_t passes = 0;
    // Begin reports the pass count of the technique, two empty passes here, and is closed with End
    // so the effect is not left begun.
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    EXPECT_EQ(passes, 2u);
    EXPECT_EQ(effect->End(), S_OK);
}

// Each setter accepts only its own parameter class: a matrix into m, a vector into v, an int into
// i. A wrong class or an unknown name gives D3DERR_INVALIDCALL.
TEST_F(EffectTest, SettersCheckNameAndType) {
    Owned<Effect> effect = Make("float4 v;\nfloat4x4 m;\ntexture t;\nint i;\ntechnique T { pass { } }\n");
    ASSERT_NE(effect, nullptr) << errors_;
    D3DXMATRIX matrix;
    D3DXMatrixTranslation(&matrix, 1, 2, 3);
    const D3DXVECTOR4 vector(1, 2, 3, 4);
    EXPECT_EQ(effect->SetMatrix("m", &matrix), S_OK);
    EXPECT_EQ(effect->SetMatrix("v", &matrix), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetMatrix("missing", &matrix), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetVector("v", &vector), S_OK);
    EXPECT_EQ(effect->SetVector("m", &vector), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat("v", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture("i", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetInt("i", 7), S_OK);

    D3DXMATRIX read;
    // GetMatrix is given a handle and GetVector a name, and both reach their parameter. A
    // translation of (1, 2, 3) puts 3 in _43, the fourth row's z entry.
    ASSERT_EQ(effect->GetMatrix(effect->GetParameterByName(nullptr, "m"), &read), S_OK);
    EXPECT_EQ(read._43, 3.0f);
    D3DXVECTOR4 readVector;
    ASSERT_EQ(effect->GetVector("v", &readVector), S_OK);
    EXPECT_EQ(readVector.w, 4.0f);
}

TEST_F(EffectTest, BeginSavesWhatTheTechniqueChangesAndEndRestoresIt) {
    // Pass 0 changes render, sampler, stage and texture states, and pass 1 changes ZEnable again
    // along with FogEnd, so the saved set must cover states from both passes.
    Owned<Effect> effect = Make(R"(
texture tex0;
technique T {
    pass {
        ZEnable = false;
        CullMode = None;
        Sampler[0].AddressU = Clamp;
        Stage[1].ColorOp = Add;
        Texture[1] = tex0;
    }
    pass { ZEnable = true; FogEnd = 10; }
}
)");
    ASSERT_NE(effect, nullptr) << errors_;
    // before is what stage 1 holds outside the effect and bound is what the pass assigns through
    // tex0, so a restore can be told apart from the pass's value.
    const TargetTexture before = MakeTarget(4, 4);
    const TargetTexture bound = MakeTarget(4, 4);
    effect->SetTexture("tex0", bound.texture.get());
    device_->SetTexture(1, before.texture.get());
    // FogEnd is a float stored as its DWORD bits; 270 differs from pass 1's 10, so a restore is
    // visible.
    device_->SetRenderState(D3DRS_FOGEND, FloatToDword(270.0f));
    // A copy taken before Begin; the checks after End compare against this snapshot, not the live
    // state.
    const DeviceState start = device_->State();

    uint32_t passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    ASSERT_EQ(effect->BeginPass(0), S_OK);
    EXPECT_EQ(device_->State().renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
    EXPECT_EQ(device_->State().renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(device_->State().samplerStates[0][D3DSAMP_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(device_->State().stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_ADD));
    EXPECT_EQ(device_->State().textures[1], bound.texture.get());
    // Only one pass may be open at a time; a BeginPass before EndPass is refused.
    EXPECT_EQ(effect->BeginPass(1), D3DERR_INVALIDCALL) << "one pass at a time";
    ASSERT_EQ(effect->EndPass(), S_OK);
    ASSERT_EQ(effect->BeginPass(1), S_OK);
    EXPECT_EQ(DwordToFloat(device_->State().renderStates[D3DRS_FOGEND]), 10.0f);
    ASSERT_EQ(effect->EndPass(), S_OK);
    ASSERT_EQ(effect->End(), S_OK);

    const DeviceState& end = device_->State();
    // ZEnable is set by both passes and FogEnd by pass 1 alone, so their return to the start
    // values shows End restores what any pass changed, not only the last pass.
    for (const D3DRENDERSTATETYPE state : {D3DRS_ZENABLE, D3DRS_CULLMODE, D3DRS_FOGEND}) {
        EXPECT_EQ(end.renderStates[state], start.renderStates[state]) << state;
    }
    EXPECT_EQ(end.samplerStates[0][D3DSAMP_ADDRESSU], start.samplerStates[0][D3DSAMP_ADDRESSU]);
    EXPECT_EQ(end.stageStates[1][D3DTSS_COLOROP], start.stageStates[1][D3DTSS_COLOROP]);
    EXPECT_EQ(end.textures[1], before.texture.get());

    // Without saving, the last pass's states stay.
    ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), S_OK);
    effect->BeginPass(0);
    effect->End();
    EXPECT_EQ(device_->State().renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
}

TEST_F(EffectTest, CallsOutOfOrderAreRefused) {
    // Before Begin, the pass calls, CommitChanges and End are all refused, as is selecting a
    // technique that does not exist.
    Owned<Effect> effect = Make("technique A { pass { } }\ntechnique B { pass { } }\n");
    ASSERT_NE(effect, nullptr) << errors_;
    EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->CommitChanges(), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->EndPass(), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTechnique("C"), D3DERR_INVALIDCALL);
    // Begin accepts a null pass count. While begun, a second Begin and a technique switch are
    // refused, and pass index 1 is out of range for a one-pass technique.
    ASSERT_EQ(effect->Begin(nullptr, 0), S_OK);
    EXPECT_EQ(effect->Begin(nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTechnique("B"), D3DERR_INVALIDCALL) << "not while begun";
    EXPECT_EQ(effect->BeginPass(1), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->End(), S_OK);

    D3DXHANDLE next = nullptr;
    // The handle checked with EXPECT_STREQ is the technique's name. Searching past the last
    // technique gives S_FALSE and sets next to null.
    ASSERT_EQ(effect->FindNextValidTechnique(effect->GetTechnique(0), &next), S_OK);
    EXPECT_STREQ(next, "B");
    EXPECT_EQ(effect->FindNextValidTechnique(next, &next), S_FALSE);
    EXPECT_EQ(next, nullptr);
}

TEST_F(EffectTest, ATextureSetOnTheEffectOutlivesItsOwner) {
    // The effect keeps its own reference to a texture set on it: after the target's owners are
    // reset, the raw pointer is still bound at stage 0 by the pass and returned by GetTexture.
    Owned<Effect> effect = Make("texture tex0;\ntechnique T { pass { Texture[0] = tex0; } }\n");
    ASSERT_NE(effect, nullptr) << errors_;
    TargetTexture target = MakeTarget(4, 4);
    Texture* texture = target.texture.get();
    effect->SetTexture("tex0", texture);
    target.surface.reset();
    target.texture.reset();
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    EXPECT_EQ(device_->State().textures[0], texture);
    effect->End();
    BaseTexture* held = nullptr;
    ASSERT_EQ(effect->GetTexture("tex0", &held), S_OK);
    EXPECT_EQ(held, texture);
    // GetTexture hands out a reference of its own, released here to balance it.
    held->Release();
}

}  // namespace
}  // namespace gfxtest
