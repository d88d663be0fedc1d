#pragma once

#include "core/PDator.h"

// A setting bound to a 32-bit float.
class CPDatorFloat final : public CPDatorValue<float> {
public:
    using CPDatorValue::CPDatorValue;
    int32_t GetObjectSize() const override { return sizeof(*this); }
};
