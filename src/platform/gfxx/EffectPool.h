#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/PlatError.h"
#include "platform/gfx/Unknown.h"
#include "platform/gfxx/EffectFile.h"
#include "platform/gfxx/EffectParameterValue.h"

namespace plat::gfxx {

// Parameters shared by name between the effects created with this pool.
class EffectPool : public gfx::Unknown {
public:
    EffectPool() = default;

    // The pool's value for a shared parameter, made from the declaration on
    // first use. Null when the pool holds that name with another type.
    std::shared_ptr<EffectParameterValue> Share(const EffectParameterDecl& decl);

private:
    ~EffectPool() override = default;

    std::map<std::string, std::shared_ptr<EffectParameterValue>> values_;
};

HRESULT D3DXCreateEffectPool(EffectPool** pool);

}  // namespace plat::gfxx
