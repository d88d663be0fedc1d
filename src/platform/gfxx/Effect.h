#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Unknown.h"
#include "platform/gfxx/EffectFile.h"
#include "platform/gfxx/EffectParameters.h"
#include "platform/gfxx/EffectTypes.h"
#include "platform/gfxx/Math.h"

namespace plat::gfx {
class BaseTexture;
class Device;
}  // namespace plat::gfx

namespace plat::gfxx {

class EffectPool;
class EffectProgram;

// A compiled effect file (docs/effects.md) on a device: its parameters,
// techniques and passes. Begin saves the device states the technique
// changes and End restores them.
class Effect : public gfx::Unknown {
public:
    HRESULT GetDesc(D3DXEFFECT_DESC* desc) const;
    HRESULT GetPool(EffectPool** pool) const;

    // Parameters; a parent handle is not supported (no structures), so it
    // must be null.
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) const;
    D3DXHANDLE GetParameter(D3DXHANDLE parent, uint32_t index) const;
    HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) const;

    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix);
    HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) const;
    // Sets the first components of a float, float2, float3 or float4.
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector);
    HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) const;
    HRESULT SetFloat(D3DXHANDLE parameter, float value);
    HRESULT GetFloat(D3DXHANDLE parameter, float* value) const;
    HRESULT SetInt(D3DXHANDLE parameter, int32_t value);
    HRESULT GetInt(D3DXHANDLE parameter, int32_t* value) const;
    HRESULT SetBool(D3DXHANDLE parameter, gfx::BOOL value);
    HRESULT GetBool(D3DXHANDLE parameter, gfx::BOOL* value) const;
    // The effect holds a reference on the texture while it is set.
    HRESULT SetTexture(D3DXHANDLE parameter, gfx::BaseTexture* texture);
    // Adds a reference to what it returns.
    HRESULT GetTexture(D3DXHANDLE parameter, gfx::BaseTexture** texture) const;

    // Techniques.
    D3DXHANDLE GetTechnique(uint32_t index) const;
    D3DXHANDLE GetTechniqueByName(const char* name) const;
    HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) const;
    HRESULT ValidateTechnique(D3DXHANDLE technique) const;
    // The first valid technique after `technique` (from the first when null);
    // S_FALSE with a null handle when there is none.
    HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) const;
    HRESULT SetTechnique(D3DXHANDLE technique);
    D3DXHANDLE GetCurrentTechnique() const;

    // Drawing with the current technique.
    HRESULT Begin(uint32_t* passes, uint32_t flags);
    HRESULT BeginPass(uint32_t pass);
    HRESULT CommitChanges();
    HRESULT EndPass();
    HRESULT End();

    // Nothing of an effect is lost with the device.
    HRESULT OnLostDevice() { return S_OK; }
    HRESULT OnResetDevice() { return S_OK; }

private:
    friend HRESULT D3DXCreateEffect(gfx::Device*, const void*, uint32_t, uint32_t, EffectPool*, Effect**,
                                    std::string*, const char*);

    struct Technique;

    Effect(gfx::Device* device, EffectPool* pool);
    ~Effect() override;

    bool Build(EffectFile file, const std::string& source, std::string* error);
    // Room for the programs of every pass that has them, before any is
    // handed to the driver.
    bool TakePrograms(const EffectFile& file, const std::string& source, std::string* error);
    EffectParameterValue* Value(D3DXHANDLE parameter, EffectValueType type) const;
    EffectParameterValue* Scalar(D3DXHANDLE parameter) const;
    EffectParameterValue* Vector(D3DXHANDLE parameter) const;
    int TechniqueIndex(D3DXHANDLE technique) const;
    void SetState(const EffectStateAssignment& state);
    EffectStateAssignment CurrentState(const EffectStateAssignment& state) const;
    void SaveStates(const Technique& technique);
    void RestoreStates();
    void BindTextures();
    // Stages whose texture a pass of the technique sets.
    std::vector<uint32_t> TextureStages(const Technique& technique) const;

    gfx::Device* device_;
    EffectPool* pool_;
    EffectParameters parameters_;
    std::vector<std::unique_ptr<Technique>> techniques_;
    int current_ = 0;
    bool begun_ = false;
    int pass_ = -1;
    std::vector<EffectStateAssignment> savedStates_;
    std::vector<std::pair<uint32_t, gfx::BaseTexture*>> savedTextures_;
    // Programs counted among those the driver holds, given back when freed.
    uint32_t programs_ = 0;
};

// Compiles effect text on the device, sharing `shared` parameters through
// `pool` when one is given. A failure logs and returns E_FAIL with the
// messages, which name `sourceName` and the line, in `errors`.
HRESULT D3DXCreateEffect(gfx::Device* device, const void* data, uint32_t length, uint32_t flags, EffectPool* pool,
                         Effect** effect, std::string* errors, const char* sourceName = "effect");

}  // namespace plat::gfxx
