// Compiling an effect file from arbitrary text on the recording device and
// drawing with each of its valid techniques, every parameter set and every
// texture parameter holding a texture: no crash, no hang; a refused file
// says why; and End gives back every device state and texture the passes
// changed. Loaded as the game's effects are, inside a load, and refused at
// points spread over its making, it leaves nothing behind.
#include <cstdint>
#include <cstring>
#include <string>

#include "RecordingRenderer.h"
#include "RefusalSweep.h"
#include "Render/PEffectManager.h"
#include "core/AssetLoad.h"
#include "core/PLog.h"
#include "platform/gfxx/Effect.h"

namespace {

using namespace plat::gfxx;
using plat::gfx::DeviceState;

RecordingRenderer* g_Renderer = nullptr;
plat::gfx::Texture* g_Texture = nullptr;

void SetEveryParameter(Effect& effect) {
    D3DXEFFECT_DESC desc{};
    effect.GetDesc(&desc);
    const D3DXMATRIX matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const D3DXVECTOR4 vector(0.5f, 0.25f, 2.0f, 1.0f);
    for (uint32_t i = 0; i < desc.Parameters; ++i) {
        const D3DXHANDLE parameter = effect.GetParameter(nullptr, i);
        effect.SetMatrix(parameter, &matrix);
        effect.SetVector(parameter, &vector);
        effect.SetFloat(parameter, 3.0f);
        effect.SetInt(parameter, 7);
        effect.SetBool(parameter, 1);
        effect.SetTexture(parameter, g_Texture);
    }
}

// What a technique may change and must give back.
bool SameStates(const DeviceState& a, const DeviceState& b) {
    return std::memcmp(a.renderStates, b.renderStates, sizeof(a.renderStates)) == 0 &&
           std::memcmp(a.stageStates, b.stageStates, sizeof(a.stageStates)) == 0 &&
           std::memcmp(a.samplerStates, b.samplerStates, sizeof(a.samplerStates)) == 0 &&
           std::memcmp(a.textures, b.textures, sizeof(a.textures)) == 0 && a.program == b.program;
}

void DrawWith(Effect& effect, D3DXHANDLE technique) {
    if (plat::Failed(effect.SetTechnique(technique))) {
        return;
    }
    const DeviceState before = g_Renderer->Device().State();
    uint32_t passes = 0;
    if (plat::Failed(effect.Begin(&passes, 0))) {
        return;
    }
    for (uint32_t pass = 0; pass < passes; ++pass) {
        effect.BeginPass(pass);
        effect.CommitChanges();
        effect.EndPass();
    }
    effect.End();
    if (!SameStates(before, g_Renderer->Device().State())) {
        __builtin_trap();
    }
}

// The file as an effect a model asks for, made inside its load; whether
// it compiled as itself rather than as the error effect.
bool LoadInALoad() {
    CPRefPtr<CPEffect> effect;
    const bool built = AssetLoad::Build("Model fuzz", [&effect](AssetLoad&) {
        effect = GetEffectManager()->GetEffect("fuzz.fx");
    });
    return built && effect->GetName() == "fuzz.fx";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    g_Renderer = new RecordingRenderer;  // lives for the whole run
    if (plat::Failed(g_Renderer->Device().CreateTexture(4, 4, 1, 0, plat::gfx::D3DFMT_A8R8G8B8,
                                                        plat::gfx::D3DPOOL_MANAGED, &g_Texture, nullptr))) {
        __builtin_trap();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzrefusal::SweepGameFile("data/effects/fuzz.fx", data, size, LoadInALoad);
    Effect* created = nullptr;
    std::string errors;
    const plat::HRESULT status = D3DXCreateEffect(&g_Renderer->Device(), data, static_cast<uint32_t>(size), 0, nullptr,
                                            &created, &errors, "fuzz.fx");
    if (plat::Failed(status)) {
        if (created != nullptr || errors.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    const plat::gfx::Owned<Effect> effect(created);
    SetEveryParameter(*effect);
    D3DXEFFECT_DESC desc{};
    effect->GetDesc(&desc);
    for (uint32_t i = 0; i < desc.Techniques; ++i) {
        const D3DXHANDLE technique = effect->GetTechnique(i);
        if (plat::Succeeded(effect->ValidateTechnique(technique))) {
            DrawWith(*effect, technique);
        }
    }
    g_Renderer->ForgetRecording();
    return 0;
}
