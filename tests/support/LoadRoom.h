#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/AssetLoad.h"
#include "core/LiveMemory.h"

// Texels of a square picture whose side is a power of two, with its mip
// chain, as a texture counts them: four thirds of the top level, less a third.
constexpr uint64_t SquareTexels(uint32_t side) { return (uint64_t{side} * side * 4 - 1) / 3; }

// Takes all but room of the load's budget of the kind, as the earlier parts
// of a large load would, so a test reaches the budget with a few small files.
inline void LeaveRoom(AssetLoad& load, AssetLoad::Kind kind, uint64_t room) {
    ASSERT_TRUE(load.Take(kind, AssetLoad::Budget(kind) - room, "the load's earlier files"));
}

// Charges all but room of the live memory ceiling while it lives, as the
// rest of a large game would hold, so a test reaches the ceiling with a few
// small files.
class LiveRoom {
public:
    explicit LiveRoom(uint64_t room) : held_(LiveMemory::Ceiling() - LiveMemory::Bytes() - room) {}

private:
    LiveMemory::Held held_;
};
