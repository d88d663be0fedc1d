#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/AssetLoad.h"
#include "core/LiveMemory.h"
#include "core/LiveTexels.h"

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
// Live bytes counted now more than before: fewer when some went.
inline int64_t LiveBytesSince(uint64_t before) {
    return static_cast<int64_t>(LiveMemory::Bytes()) - static_cast<int64_t>(before);
}

// Holds all but room of the texel ceiling while it lives, as the textures of
// a long game would, so a test reaches the ceiling with a few small pictures.
class TexelRoom {
public:
    explicit TexelRoom(uint64_t room) : held_(LiveTexels::Ceiling() - LiveTexels::Texels() - room) {
        LiveTexels::Count(held_);
    }
    ~TexelRoom() { LiveTexels::Give(held_); }
    TexelRoom(const TexelRoom&) = delete;
    TexelRoom& operator=(const TexelRoom&) = delete;

private:
    uint64_t held_;
};

// What a picture refused for the texel ceiling is told by.
inline constexpr const char* kTexelRefusal = "which would take the textures alive past";
