/*
 * Builds an effect from effect text and drives drawing with it through Begin, BeginPass,
 * CommitChanges, EndPass and End, in that order. D3DXCreateEffect parses the text. Build then
 * makes the parameter table, reserves driver room and, on an OpenGL backend, compiles one
 * EffectProgram for each pass that has programs. Typed accessors find parameter entries by handle
 * and check the value type before reading or writing. Begin records the device states and textures
 * the technique touches, each pass applies its states, binds textures and uploads constants, and
 * End puts the recorded states back.
 */
#include "platform/gfxx/Effect.h"

#include <algorithm>
#include <cstring>

#include "core/Budgets.h"
#include "core/PLog.h"
#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GlBackend.h"
#include "platform/gfxx/DriverPrograms.h"
#include "platform/gfxx/EffectParser.h"
#include "platform/gfxx/EffectPool.h"
#include "platform/gfxx/EffectProgram.h"

namespace plat::gfxx {

using gfx::D3DERR_INVALIDCALL;

// Heap-held through unique_ptr, so the name buffer whose pointer serves as the technique handle
// stays put when techniques_ grows.
struct Effect::Technique {
    EffectTechniqueDecl decl;
    // One per pass; null for a pass without programs, or without OpenGL.
    std::vector<std::unique_ptr<EffectProgram>> programs;
    // Cleared when any pass program of the technique fails to build; Begin refuses such a
    // technique, and FindNextValidTechnique skips it.
    bool valid = true;
};

namespace {

// Value is ignored, so a state that several passes set is saved only once, with the device's value
// from before the first pass.
bool SameSlot(const EffectStateAssignment& a, const EffectStateAssignment& b) {
    return a.kind == b.kind && a.index == b.index && a.state == b.state;
}

}  // namespace

// Holds a reference on the device and on the pool, if any, until the destructor releases them.
Effect::Effect(gfx::Device* device, EffectPool* pool) : device_(device), pool_(pool) {
    device_->AddRef();
    if (pool_ != nullptr) {
        pool_->AddRef();
    }
}

// Ends a drawing left open so the saved states and texture references are given back first.
// programs_ is 0 when nothing was taken, so Give then changes nothing.
Effect::~Effect() {
    if (begun_) {
        End();
    }
    DriverPrograms::Give(programs_);
    if (pool_ != nullptr) {
        pool_->Release();
    }
    device_->Release();
}

// Counts every pass with vertex text, across all techniques. For example, techniques with 3 and 2
// such passes take 5 at once, or nothing.
bool Effect::TakePrograms(const EffectFile& file, const std::string& source, std::string* error) {
    uint32_t programs = 0;
    for (const EffectTechniqueDecl& technique : file.techniques) {
        programs += static_cast<uint32_t>(std::count_if(technique.passes.begin(), technique.passes.end(),
                                                        [](const EffectPassDecl& pass) { return pass.HasPrograms(); }));
    }
    if (!DriverPrograms::Take(programs)) {
        *error = source + ": its " + std::to_string(programs) + " programs would pass the " +
                 std::to_string(kMostLiveDriverPrograms) + " the driver may hold at once";
        return false;
    }
    // Recorded only after Take succeeds, so the destructor gives back exactly what was reserved.
    programs_ = programs;
    return true;
}

bool Effect::Build(EffectFile file, const std::string& source, std::string* error) {
    // The parameter table comes first because each program is built against it.
    if (!parameters_.Build(file.parameters, pool_, source, error)) {
        return false;
    }
    // Other backends compile nothing: they take no room, and every pass gets a null program.
    const bool compile = dynamic_cast<gfx::GlBackend*>(&device_->GetBackend()) != nullptr;
    if (compile && !TakePrograms(file, source, error)) {
        return false;
    }
    std::string messages;
    for (EffectTechniqueDecl& decl : file.techniques) {
        auto technique = std::make_unique<Technique>();
        for (const EffectPassDecl& pass : decl.passes) {
            std::unique_ptr<EffectProgram> program;
            if (compile && pass.HasPrograms()) {
                program = std::make_unique<EffectProgram>();
                // Because of the short-circuit, once one pass fails, the later programs of that
                // technique are created but never built, so they add no messages.
                technique->valid = technique->valid && program->Build(parameters_, pass, source, &messages);
            }
            // A null entry is pushed for a pass without programs, so programs[i] always matches
            // passes[i].
            technique->programs.push_back(std::move(program));
        }
        // Moved only after its passes have been read by reference in the loop above.
        technique->decl = std::move(decl);
        techniques_.push_back(std::move(technique));
    }
    // One compiling technique is enough for the effect to succeed. An empty technique list makes
    // this false, so a built effect always has technique 0.
    const bool anyValid = std::any_of(techniques_.begin(), techniques_.end(),
                                      [](const auto& technique) { return technique->valid; });
    // Messages from the failing passes go in front of the summary in the error; on success they
    // are only logged.
    if (!anyValid) {
        *error = messages + source + ": no technique compiles";
    } else if (!messages.empty()) {
        LogMessage(GetLogStream(), 0, "%s", messages.c_str());
    }
    return anyValid;
}

HRESULT D3DXCreateEffect(gfx::Device* device, const void* data, uint32_t length, uint32_t flags, EffectPool* pool,
                         Effect** effect, std::string* errors, const char* sourceName) {
    // Null data with zero length is accepted and is parsed as empty text.
    if (device == nullptr || effect == nullptr || (data == nullptr && length > 0)) {
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    const std::string source = sourceName != nullptr ? sourceName : "effect";
    EffectParser parser(std::string_view(static_cast<const char*>(data), length), source);
    EffectFile file;
    std::string error;
    // Owned while it builds, so a refusal thrown through the build gives
    // back its references and driver programs.
    gfx::Owned<Effect> made;
    // A parse failure leaves made empty and takes the parser's message as the error.
    if (parser.Parse(&file)) {
        made.reset(new Effect(device, pool));
        if (!made->Build(std::move(file), source, &error)) {
            // Resetting frees the half-built effect, so its destructor returns its references and
            // any program room it took.
            made.reset();
        }
    } else {
        error = parser.Error();
    }
    // Both the parse failure and the build failure end up here: the error is logged and, when
    // asked for, copied out.
    if (!made) {
        LogMessage(GetLogStream(), 0, "Effect not created: %s", error.c_str());
        if (errors != nullptr) {
            *errors = error;
        }
        return E_FAIL;
    }
    *effect = made.release();
    return S_OK;
}

HRESULT Effect::GetDesc(D3DXEFFECT_DESC* desc) const {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = D3DXEFFECT_DESC{"effect", static_cast<uint32_t>(parameters_.Count()),
                            static_cast<uint32_t>(techniques_.size()), 0};
    return S_OK;
}

// The caller gets its own reference. With no pool, it gets null and S_OK.
HRESULT Effect::GetPool(EffectPool** pool) const {
    if (pool == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *pool = pool_;
    if (pool_ != nullptr) {
        pool_->AddRef();
    }
    return S_OK;
}

D3DXHANDLE Effect::GetParameterByName(D3DXHANDLE parent, const char* name) const {
    // Any non-null parent yields a null handle, since structure members are not supported.
    return parent == nullptr ? parameters_.ByName(name) : nullptr;
}

D3DXHANDLE Effect::GetParameter(D3DXHANDLE parent, uint32_t index) const {
    return parent == nullptr ? parameters_.ByIndex(index) : nullptr;
}

HRESULT Effect::GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) const {
    return parameters_.Describe(parameter, desc);
}

// Null for an unknown handle or a type other than the exact one asked for.
EffectParameterValue* Effect::Value(D3DXHANDLE parameter, EffectValueType type) const {
    const EffectParameters::Entry* entry = parameters_.Find(parameter);
    return entry != nullptr && entry->value->Type() == type ? entry->value.get() : nullptr;
}

EffectParameterValue* Effect::Scalar(D3DXHANDLE parameter) const {
    const EffectParameters::Entry* entry = parameters_.Find(parameter);
    if (entry == nullptr) {
        return nullptr;
    }
    const EffectValueType type = entry->value->Type();
    // Float counts as both scalar and vector, so a float parameter takes SetFloat as well as
    // SetVector.
    const bool scalar = type == EffectValueType::Bool || type == EffectValueType::Int || type == EffectValueType::Float;
    return scalar ? entry->value.get() : nullptr;
}

EffectParameterValue* Effect::Vector(D3DXHANDLE parameter) const {
    const EffectParameters::Entry* entry = parameters_.Find(parameter);
    if (entry == nullptr) {
        return nullptr;
    }
    const EffectValueType type = entry->value->Type();
    const bool vector = type == EffectValueType::Float || type == EffectValueType::Float2 ||
                        type == EffectValueType::Float3 || type == EffectValueType::Float4;
    return vector ? entry->value.get() : nullptr;
}

HRESULT Effect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {
    EffectParameterValue* value = Value(parameter, EffectValueType::Float4x4);
    if (value == nullptr || matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The 16 floats are passed row by row, starting at m[0][0].
    value->SetFloats(&matrix->m[0][0], 16);
    return S_OK;
}

HRESULT Effect::GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) const {
    const EffectParameterValue* value = Value(parameter, EffectValueType::Float4x4);
    if (value == nullptr || matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::memcpy(&matrix->m[0][0], value->Floats(), 16 * sizeof(float));
    return S_OK;
}

HRESULT Effect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) {
    EffectParameterValue* value = Vector(parameter);
    if (value == nullptr || vector == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const float components[4] = {vector->x, vector->y, vector->z, vector->w};
    value->SetFloats(components, 4);
    return S_OK;
}

HRESULT Effect::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) const {
    const EffectParameterValue* value = Vector(parameter);
    if (value == nullptr || vector == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    float components[4] = {};
    // Copies only as many components as the type holds and leaves the rest 0, so a Float3 reads
    // back as (x, y, z, 0).
    std::copy_n(value->Floats(), ComponentCount(value->Type()), components);
    *vector = D3DXVECTOR4(components[0], components[1], components[2], components[3]);
    return S_OK;
}

HRESULT Effect::SetFloat(D3DXHANDLE parameter, float value) {
    EffectParameterValue* target = Scalar(parameter);
    if (target == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    target->SetScalarFloat(value);
    return S_OK;
}

HRESULT Effect::GetFloat(D3DXHANDLE parameter, float* value) const {
    const EffectParameterValue* source = Scalar(parameter);
    if (source == nullptr || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = source->ScalarFloat();
    return S_OK;
}

HRESULT Effect::SetInt(D3DXHANDLE parameter, int32_t value) {
    EffectParameterValue* target = Scalar(parameter);
    if (target == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    target->SetScalar(value);
    return S_OK;
}

HRESULT Effect::GetInt(D3DXHANDLE parameter, int32_t* value) const {
    const EffectParameterValue* source = Scalar(parameter);
    if (source == nullptr || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = source->Scalar();
    return S_OK;
}

// Any nonzero value is stored as 1, so GetBool and GetInt see 0 or 1.
HRESULT Effect::SetBool(D3DXHANDLE parameter, gfx::BOOL value) { return SetInt(parameter, value != 0 ? 1 : 0); }

HRESULT Effect::GetBool(D3DXHANDLE parameter, gfx::BOOL* value) const {
    int32_t number = 0;
    const HRESULT status = GetInt(parameter, &number);
    if (Succeeded(status)) {
        *value = number != 0 ? gfx::TRUE : gfx::FALSE;
    }
    return status;
}

HRESULT Effect::SetTexture(D3DXHANDLE parameter, gfx::BaseTexture* texture) {
    const EffectParameters::Entry* entry = parameters_.Find(parameter);
    // Only Texture and TextureCube parameters accept a texture.
    if (entry == nullptr || !IsTextureType(entry->value->Type())) {
        return D3DERR_INVALIDCALL;
    }
    entry->value->SetTexture(texture);
    return S_OK;
}

HRESULT Effect::GetTexture(D3DXHANDLE parameter, gfx::BaseTexture** texture) const {
    const EffectParameters::Entry* entry = parameters_.Find(parameter);
    if (entry == nullptr || !IsTextureType(entry->value->Type()) || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = entry->value->Texture();
    // A reference is added only when a texture is set; null is returned as it is.
    if (*texture != nullptr) {
        (*texture)->AddRef();
    }
    return S_OK;
}

// Tries pointer identity with the stored names first, which matches handles from GetTechnique. It
// then compares text, so a plain name string works too. For example, GetTechniqueByName("Main")
// with a caller's literal fails the first loop and matches in the second.
int Effect::TechniqueIndex(D3DXHANDLE technique) const {
    if (technique == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < techniques_.size(); ++i) {
        if (techniques_[i]->decl.name.c_str() == technique) {
            return static_cast<int>(i);
        }
    }
    for (size_t i = 0; i < techniques_.size(); ++i) {
        if (techniques_[i]->decl.name == technique) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

D3DXHANDLE Effect::GetTechnique(uint32_t index) const {
    // The handle is the pointer to the name's text, valid while the effect lives.
    return index < techniques_.size() ? techniques_[index]->decl.name.c_str() : nullptr;
}

D3DXHANDLE Effect::GetTechniqueByName(const char* name) const {
    const int index = TechniqueIndex(name);
    return index >= 0 ? GetTechnique(static_cast<uint32_t>(index)) : nullptr;
}

HRESULT Effect::GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) const {
    const int index = TechniqueIndex(technique);
    if (index < 0 || desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const EffectTechniqueDecl& decl = techniques_[static_cast<size_t>(index)]->decl;
    *desc = D3DXTECHNIQUE_DESC{decl.name.c_str(), static_cast<uint32_t>(decl.passes.size()), 0};
    return S_OK;
}

HRESULT Effect::ValidateTechnique(D3DXHANDLE technique) const {
    const int index = TechniqueIndex(technique);
    if (index < 0) {
        return D3DERR_INVALIDCALL;
    }
    return techniques_[static_cast<size_t>(index)]->valid ? S_OK : E_FAIL;
}

HRESULT Effect::FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) const {
    if (next == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *next = nullptr;
    // An unknown handle gives index -1 and so a start of 0, which the next check turns into an
    // error. The handle of technique 1 starts the search at 2.
    const int start = technique == nullptr ? 0 : TechniqueIndex(technique) + 1;
    if (technique != nullptr && start == 0) {
        return D3DERR_INVALIDCALL;
    }
    for (size_t i = static_cast<size_t>(start); i < techniques_.size(); ++i) {
        if (techniques_[i]->valid) {
            *next = GetTechnique(static_cast<uint32_t>(i));
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT Effect::SetTechnique(D3DXHANDLE technique) {
    const int index = TechniqueIndex(technique);
    // Refused while begun, so the pass indexes of the open technique stay valid until End.
    if (index < 0 || begun_) {
        return D3DERR_INVALIDCALL;
    }
    current_ = index;
    return S_OK;
}

// current_ starts at 0, which exists for every built effect.
D3DXHANDLE Effect::GetCurrentTechnique() const { return GetTechnique(static_cast<uint32_t>(current_)); }

EffectStateAssignment Effect::CurrentState(const EffectStateAssignment& state) const {
    // Keeps kind, index and state, and replaces only value with what the device holds now.
    EffectStateAssignment current = state;
    switch (state.kind) {
        case EffectStateKind::Render:
            device_->GetRenderState(static_cast<gfx::D3DRENDERSTATETYPE>(state.state), &current.value);
            break;
        case EffectStateKind::Sampler:
            device_->GetSamplerState(state.index, static_cast<gfx::D3DSAMPLERSTATETYPE>(state.state), &current.value);
            break;
        case EffectStateKind::Stage:
            device_->GetTextureStageState(state.index, static_cast<gfx::D3DTEXTURESTAGESTATETYPE>(state.state),
                                          &current.value);
            break;
    }
    return current;
}

void Effect::SetState(const EffectStateAssignment& state) {
    switch (state.kind) {
        case EffectStateKind::Render:
            device_->SetRenderState(static_cast<gfx::D3DRENDERSTATETYPE>(state.state), state.value);
            break;
        case EffectStateKind::Sampler:
            device_->SetSamplerState(state.index, static_cast<gfx::D3DSAMPLERSTATETYPE>(state.state), state.value);
            break;
        case EffectStateKind::Stage:
            device_->SetTextureStageState(state.index, static_cast<gfx::D3DTEXTURESTAGESTATETYPE>(state.state),
                                          state.value);
            break;
    }
}

// Collects stages from the explicit bindings and from the program units of every pass, then sorts
// them and drops duplicates. For example, {2, 0, 2} becomes {0, 2}.
std::vector<uint32_t> Effect::TextureStages(const Technique& technique) const {
    std::vector<uint32_t> stages;
    for (size_t i = 0; i < technique.decl.passes.size(); ++i) {
        for (const EffectTextureBinding& binding : technique.decl.passes[i].textures) {
            stages.push_back(binding.stage);
        }
        if (technique.programs[i] != nullptr) {
            const std::vector<uint32_t>& units = technique.programs[i]->Units();
            stages.insert(stages.end(), units.begin(), units.end());
        }
    }
    std::sort(stages.begin(), stages.end());
    stages.erase(std::unique(stages.begin(), stages.end()), stages.end());
    return stages;
}

void Effect::SaveStates(const Technique& technique) {
    for (const EffectPassDecl& pass : technique.decl.passes) {
        for (const EffectStateAssignment& state : pass.states) {
            // Only the first assignment to a slot is recorded, so the value saved is the device's
            // value from before Begin.
            const bool known = std::any_of(savedStates_.begin(), savedStates_.end(),
                                           [&](const EffectStateAssignment& saved) { return SameSlot(saved, state); });
            if (!known) {
                savedStates_.push_back(CurrentState(state));
            }
        }
    }
    for (const uint32_t stage : TextureStages(technique)) {
        // A stage at or past kMaxTextureStages is recorded as null, and End sets null on that
        // stage.
        gfx::BaseTexture* texture = stage < gfx::kMaxTextureStages ? device_->State().textures[stage] : nullptr;
        // Held so that a texture released during the effect is still valid at End.
        if (texture != nullptr) {
            texture->AddRef();
        }
        savedTextures_.emplace_back(stage, texture);
    }
}

void Effect::RestoreStates() {
    // States go back in the order they were saved, and then the textures are rebound.
    for (const EffectStateAssignment& state : savedStates_) {
        SetState(state);
    }
    for (const auto& [stage, texture] : savedTextures_) {
        device_->SetTexture(stage, texture);
        if (texture != nullptr) {
            // Drops the reference SaveStates took once the texture is bound again.
            texture->Release();
        }
    }
    // Cleared so the next Begin saves afresh. With D3DXFX_DONOTSAVESTATE both lists stay empty,
    // and End restores nothing.
    savedStates_.clear();
    savedTextures_.clear();
}

HRESULT Effect::Begin(uint32_t* passes, uint32_t flags) {
    // current_ is always a valid index here, since SetTechnique accepts only found techniques and
    // a built effect has technique 0.
    const Technique& technique = *techniques_[static_cast<size_t>(current_)];
    if (begun_ || !technique.valid) {
        return D3DERR_INVALIDCALL;
    }
    if ((flags & D3DXFX_DONOTSAVESTATE) == 0) {
        SaveStates(technique);
    }
    begun_ = true;
    if (passes != nullptr) {
        *passes = static_cast<uint32_t>(technique.decl.passes.size());
    }
    return S_OK;
}

void Effect::BindTextures() {
    const Technique& technique = *techniques_[static_cast<size_t>(current_)];
    const auto pass = static_cast<size_t>(pass_);
    for (const EffectTextureBinding& binding : technique.decl.passes[pass].textures) {
        // An explicit binding looks up its parameter by name and binds whatever texture the
        // parameter holds, which may be null.
        device_->SetTexture(binding.stage, parameters_.Find(binding.parameter.c_str())->value->Texture());
    }
    if (technique.programs[pass] == nullptr) {
        return;
    }
    uint32_t unit = 0;
    // For a pass with programs, every texture parameter goes to units 0, 1, … in table order, up
    // to kMaxTextureStages. For example, parameters world (Float4x4), diffuse (Texture) and env
    // (TextureCube) put diffuse on unit 0 and env on unit 1.
    for (const auto& entry : parameters_.Entries()) {
        if (IsTextureType(entry->value->Type()) && unit < gfx::kMaxTextureStages) {
            device_->SetTexture(unit++, entry->value->Texture());
        }
    }
}

HRESULT Effect::BeginPass(uint32_t pass) {
    const Technique& technique = *techniques_[static_cast<size_t>(current_)];
    // pass_ >= 0 means a pass is still open, so EndPass must come before the next BeginPass.
    if (!begun_ || pass_ >= 0 || pass >= technique.decl.passes.size()) {
        return D3DERR_INVALIDCALL;
    }
    pass_ = static_cast<int>(pass);
    // States are applied before textures are bound, then the program's constants are uploaded,
    // then the hook is installed.
    for (const EffectStateAssignment& state : technique.decl.passes[pass].states) {
        SetState(state);
    }
    BindTextures();
    EffectProgram* program = technique.programs[pass].get();
    if (program != nullptr) {
        program->Upload(true);
    }
    // Passes without a program install a null hook.
    device_->SetProgramHook(program);
    return S_OK;
}

// Binds textures again and re-uploads constants for parameters changed while the pass is open.
HRESULT Effect::CommitChanges() {
    if (pass_ < 0) {
        return D3DERR_INVALIDCALL;
    }
    BindTextures();
    EffectProgram* program = techniques_[static_cast<size_t>(current_)]->programs[static_cast<size_t>(pass_)].get();
    if (program != nullptr) {
        program->Upload(false);
    }
    return S_OK;
}

// Only the hook and the pass index are cleared. The device states stay as the pass left them until
// End.
HRESULT Effect::EndPass() {
    if (pass_ < 0) {
        return D3DERR_INVALIDCALL;
    }
    device_->SetProgramHook(nullptr);
    pass_ = -1;
    return S_OK;
}

HRESULT Effect::End() {
    if (!begun_) {
        return D3DERR_INVALIDCALL;
    }
    // A pass left open is closed first, so its hook is removed before the states are restored.
    if (pass_ >= 0) {
        EndPass();
    }
    RestoreStates();
    begun_ = false;
    return S_OK;
}

}  // namespace plat::gfxx
