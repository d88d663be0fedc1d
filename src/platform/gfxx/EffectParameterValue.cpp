/*
 * Stores one parameter's current value, either as up to sixteen floats or as one integer depending
 * on whether the type is Bool or Int, plus an optional texture reference. Every setter bumps
 * version_ whether or not the data changed.
 */
#include "platform/gfxx/EffectParameterValue.h"

#include <algorithm>

#include "platform/gfx/BaseTexture.h"

namespace plat::gfxx {

EffectParameterValue::EffectParameterValue(const EffectParameterDecl& decl) : type_(decl.type) {
    if (decl.value.empty()) {
        return;
    }
    if (IsInteger()) {
        // Integer types keep only the first default, truncated, so 2.9 becomes 2.
        integer_ = static_cast<int32_t>(decl.value[0]);
    } else {
        std::copy_n(decl.value.begin(), std::min<size_t>(decl.value.size(), floats_.size()), floats_.begin());
    }
}

EffectParameterValue::~EffectParameterValue() { SetTexture(nullptr); }

void EffectParameterValue::SetFloats(const float* values, uint32_t count) {
    std::copy_n(values, std::min<uint32_t>(count, ComponentCount(type_)), floats_.begin());
    ++version_;
}

int32_t EffectParameterValue::Scalar() const {
    return IsInteger() ? integer_ : static_cast<int32_t>(floats_[0]);
}

void EffectParameterValue::SetScalar(int32_t value) {
    if (IsInteger()) {
        integer_ = type_ == EffectValueType::Bool ? (value != 0 ? 1 : 0) : value;
    } else {
        floats_[0] = static_cast<float>(value);
    }
    ++version_;
}

float EffectParameterValue::ScalarFloat() const { return IsInteger() ? static_cast<float>(integer_) : floats_[0]; }

void EffectParameterValue::SetScalarFloat(float value) {
    if (IsInteger()) {
        // Bool maps any non-zero float to 1, so 0.5 gives 1 rather than truncating to 0; Int
        // truncates, 2.7 giving 2.
        SetScalar(type_ == EffectValueType::Bool ? (value != 0.0f ? 1 : 0) : static_cast<int32_t>(value));
        return;
    }
    floats_[0] = value;
    ++version_;
}

void EffectParameterValue::SetTexture(gfx::BaseTexture* texture) {
    // The new texture gains its reference before the old one loses its own, so passing the texture
    // already held never drops its count to zero in between.
    if (texture != nullptr) {
        texture->AddRef();
    }
    if (texture_ != nullptr) {
        texture_->Release();
    }
    texture_ = texture;
    ++version_;
}

}  // namespace plat::gfxx
