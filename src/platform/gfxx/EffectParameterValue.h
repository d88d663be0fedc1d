#pragma once

#include <array>
#include <cstdint>

#include "platform/gfxx/EffectFile.h"

namespace plat::gfx {
class BaseTexture;
}

namespace plat::gfxx {

// The value of one parameter; one object serves every effect of a pool that
// shares the parameter. Holds a reference on its texture.
class EffectParameterValue {
public:
    explicit EffectParameterValue(const EffectParameterDecl& decl);
    ~EffectParameterValue();
    EffectParameterValue(const EffectParameterValue&) = delete;
    EffectParameterValue& operator=(const EffectParameterValue&) = delete;

    EffectValueType Type() const { return type_; }
    // Bumped by every change, so a program uploads only what changed.
    uint32_t Version() const { return version_; }

    // Floats of a float type, row by row (ComponentCount(Type()) of them).
    const float* Floats() const { return floats_.data(); }
    void SetFloats(const float* values, uint32_t count);
    // Ints and bools; floats read and write through these with conversion.
    int32_t Scalar() const;
    void SetScalar(int32_t value);
    float ScalarFloat() const;
    void SetScalarFloat(float value);

    gfx::BaseTexture* Texture() const { return texture_; }
    void SetTexture(gfx::BaseTexture* texture);

private:
    bool IsInteger() const { return type_ == EffectValueType::Bool || type_ == EffectValueType::Int; }

    EffectValueType type_;
    std::array<float, 16> floats_{};
    int32_t integer_ = 0;
    gfx::BaseTexture* texture_ = nullptr;
    uint32_t version_ = 0;
};

}  // namespace plat::gfxx
