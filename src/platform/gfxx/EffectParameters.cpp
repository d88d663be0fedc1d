/*
 * Builds the list of parameter entries for one effect from parsed declarations and answers
 * D3DX-style queries about them. A handle is the c_str of an entry's name; entries are held
 * through unique_ptr, so growing the vector does not move those strings, and handles stay valid
 * until the next Build clears the list. Shared declarations take their value object from the pool;
 * the others get a private one.
 */
#include "platform/gfxx/EffectParameters.h"

#include <cstring>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfxx/EffectPool.h"

namespace plat::gfxx {
namespace {

// Starts from a float row vector of ComponentCount columns and patches the types that differ;
// Bytes is 4 per element, so Float4x4 gives 4 x 4 x 4 = 64, and texture objects report pointer
// size.
void DescribeType(EffectValueType type, D3DXPARAMETER_DESC* desc) {
    desc->Rows = 1;
    desc->Columns = ComponentCount(type);
    desc->Class = desc->Columns == 1 ? D3DXPC_SCALAR : D3DXPC_VECTOR;
    desc->Type = D3DXPT_FLOAT;
    switch (type) {
        case EffectValueType::Bool:
            desc->Type = D3DXPT_BOOL;
            break;
        case EffectValueType::Int:
            desc->Type = D3DXPT_INT;
            break;
        case EffectValueType::Float4x4:
            desc->Class = D3DXPC_MATRIX_ROWS;
            desc->Rows = 4;
            desc->Columns = 4;
            break;
        case EffectValueType::Texture:
        case EffectValueType::TextureCube:
            desc->Class = D3DXPC_OBJECT;
            desc->Type = type == EffectValueType::Texture ? D3DXPT_TEXTURE : D3DXPT_TEXTURECUBE;
            desc->Rows = 0;
            desc->Columns = 0;
            break;
        default:
            break;
    }
    desc->Bytes = desc->Class == D3DXPC_OBJECT ? static_cast<uint32_t>(sizeof(void*)) : desc->Rows * desc->Columns * 4;
}

}  // namespace

bool EffectParameters::Build(const std::vector<EffectParameterDecl>& decls, EffectPool* pool,
                             const std::string& source, std::string* error) {
    // A failure part way through leaves the entries made before the failing declaration in place.
    entries_.clear();
    for (const EffectParameterDecl& decl : decls) {
        auto entry = std::make_unique<Entry>();
        entry->name = decl.name;
        // Without a pool, a shared declaration still gets its own private value.
        entry->shared = decl.shared && pool != nullptr;
        if (entry->shared) {
            entry->value = pool->Share(decl);
            if (entry->value == nullptr) {
                *error = source + "(" + std::to_string(decl.line) + "): shared parameter '" + decl.name +
                         "' has another type in the pool";
                return false;
            }
        } else {
            entry->value = std::make_shared<EffectParameterValue>(decl);
        }
        entries_.push_back(std::move(entry));
    }
    return true;
}

const EffectParameters::Entry* EffectParameters::Find(D3DXHANDLE parameter) const {
    if (parameter == nullptr) {
        return nullptr;
    }
    // The pointer match comes first, and any handle from ByName or ByIndex hits it; the text match
    // comes second, so a plain name string also works.
    for (const auto& entry : entries_) {
        if (entry->name.c_str() == parameter) {
            return entry.get();
        }
    }
    for (const auto& entry : entries_) {
        if (std::strcmp(entry->name.c_str(), parameter) == 0) {
            return entry.get();
        }
    }
    return nullptr;
}

D3DXHANDLE EffectParameters::ByName(const char* name) const {
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->name.c_str() : nullptr;
}

D3DXHANDLE EffectParameters::ByIndex(uint32_t index) const {
    return index < entries_.size() ? entries_[index]->name.c_str() : nullptr;
}

HRESULT EffectParameters::Describe(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) const {
    const Entry* entry = Find(parameter);
    if (entry == nullptr || desc == nullptr) {
        return gfx::D3DERR_INVALIDCALL;
    }
    *desc = D3DXPARAMETER_DESC{};
    desc->Name = entry->name.c_str();
    desc->Flags = entry->shared ? D3DX_PARAMETER_SHARED : 0;
    DescribeType(entry->value->Type(), desc);
    return S_OK;
}

// Counts only texture parameters, in declaration order: with float A, texture T0, float B and
// textureCube T1, T1 gets slot 1.
int EffectParameters::TextureSlot(const std::string& name) const {
    int slot = 0;
    for (const auto& entry : entries_) {
        if (!IsTextureType(entry->value->Type())) {
            continue;
        }
        if (entry->name == name) {
            return slot;
        }
        ++slot;
    }
    return -1;
}

}  // namespace plat::gfxx
