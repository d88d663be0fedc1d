#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/AssetLoad.h"

// Takes all but room of the load's budget of the kind, as the earlier parts
// of a large load would, so a test reaches the budget with a few small files.
inline void LeaveRoom(AssetLoad& load, AssetLoad::Kind kind, uint64_t room) {
    ASSERT_TRUE(load.Take(kind, AssetLoad::Budget(kind) - room, "the load's earlier files"));
}
