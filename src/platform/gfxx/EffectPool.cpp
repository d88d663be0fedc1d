/*
 * Hands out one value object per shared parameter name, creating it on the first request.
 */
#include "platform/gfxx/EffectPool.h"

namespace plat::gfxx {

std::shared_ptr<EffectParameterValue> EffectPool::Share(const EffectParameterDecl& decl) {
    // The first declaration's type and default win; later declarations only have their type
    // checked against it.
    auto& value = values_[decl.name];
    if (value == nullptr) {
        value = std::make_shared<EffectParameterValue>(decl);
    }
    return value->Type() == decl.type ? value : nullptr;
}

HRESULT D3DXCreateEffectPool(EffectPool** pool) {
    if (pool == nullptr) {
        return E_POINTER;
    }
    *pool = new EffectPool();
    return S_OK;
}

}  // namespace plat::gfxx
