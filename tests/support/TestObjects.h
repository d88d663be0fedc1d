#pragma once

#include "core/PRefObject.h"

// Two unrelated engine object classes for tests of handles and references.
class Thing : public CPRefObject {
public:
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "Thing"; }
};

class Other : public CPRefObject {
public:
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "Other"; }
};
