#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/PlatError.h"
#include "platform/gfxx/EffectFile.h"
#include "platform/gfxx/EffectParameterValue.h"
#include "platform/gfxx/EffectTypes.h"

namespace plat::gfxx {

class EffectPool;

// The parameters of one effect in declaration order, found by handle, by
// name or by index. Shared parameters of a pooled effect hold the pool's
// value object.
class EffectParameters {
public:
    struct Entry {
        std::string name;
        bool shared = false;
        std::shared_ptr<EffectParameterValue> value;
    };

    // Fails (with `error` set, naming `source` and the line) when a shared
    // parameter has another type than the pool's parameter of that name.
    bool Build(const std::vector<EffectParameterDecl>& decls, EffectPool* pool, const std::string& source,
               std::string* error);

    size_t Count() const { return entries_.size(); }
    // Null for an unknown handle or name, or an index out of range.
    const Entry* Find(D3DXHANDLE parameter) const;
    D3DXHANDLE ByName(const char* name) const;
    D3DXHANDLE ByIndex(uint32_t index) const;
    HRESULT Describe(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) const;
    // The position among the texture parameters, or -1.
    int TextureSlot(const std::string& name) const;
    const std::vector<std::unique_ptr<Entry>>& Entries() const { return entries_; }

private:
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace plat::gfxx
