#pragma once

#include "core/PDator.h"

// A setting bound to a signed 32-bit integer.
class CPDatorInt final : public CPDatorValue<int32_t> {
public:
    using CPDatorValue::CPDatorValue;
    int32_t GetObjectSize() const override { return sizeof(*this); }
};
