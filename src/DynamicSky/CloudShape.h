#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "platform/gfxx/Math.h"

class AssetLoad;

// One puff as its cloud file gives it, before a cloud scales and turns it.
struct CloudShapePuff {
    plat::gfxx::D3DXVECTOR3 centre;
    int32_t carriedInts[2] = {};
    float carriedValue = 0.0f;
    // The light point the puff names; none for an index outside the file's.
    bool lit = false;
    plat::gfxx::D3DXVECTOR3 lightPoint;
    float width = 0.0f;
    float height = 0.0f;
};

// A cloud file as read: its puffs and the eight values that close it (the
// first pair's second value, its first, then the six values), which keep
// their defaults in a file that cannot be read.
struct CloudShape {
    std::vector<CloudShapePuff> puffs;
    float closing[8] = {20.0f, 20.0f, 128.0f, 128.0f, 128.0f, 128.0f, 128.0f, 128.0f};
};

// Reads a cloud file's text. A file cut short keeps the puffs read whole,
// with a log line naming `name`; one that counts more than kMostPuffsPerCloud
// puffs is damaged, logged and read as no puffs.
CloudShape ReadCloudShape(const std::string& name, const void* data, int32_t size);

// The shape of the cloud file of the clouds folder, read and parsed once a
// load under the lookup's key and shared by every cloud that names it in
// any spelling; a file that cannot be read has no puffs.
std::shared_ptr<const CloudShape> LoadCloudShape(AssetLoad& load, const std::string& name);
