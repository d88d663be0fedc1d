#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "core/PTask.h"

// Lets an object that is not a task run once a pass: each Update calls one
// bound operation of its owner. The owner keeps the updater and outlives it.
class CPObjUpdater : public CPTask {
public:
    CPObjUpdater(int32_t kind, std::function<void()> operation) : kind_(kind), operation_(std::move(operation)) {}

    // Binds a member operation of owner, not counted.
    template <typename Owner, typename Result>
    CPObjUpdater(int32_t kind, Owner* owner, Result (Owner::*operation)())
        : CPObjUpdater(kind, [owner, operation] { (owner->*operation)(); }) {}

    int32_t GetObjectSize() const override { return sizeof(CPObjUpdater); }
    const char* GetTypeName() const override { return "CPObjUpdater"; }
    int32_t GetKind() const override { return kind_; }

    void Update() override { operation_(); }

private:
    int32_t kind_;
    std::function<void()> operation_;
};
