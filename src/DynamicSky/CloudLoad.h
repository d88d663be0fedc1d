#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "DynamicSky/CloudShape.h"

// One load of clouds (a sky's layers, or a layer alone): every cloud file
// is read once and its shape shared by all the clouds that name it, and the
// puffs the load places are counted against what it may hold, since a
// layer names clouds many times over.
class CloudLoad {
public:
    explicit CloudLoad(size_t puffs) : puffsLeft_(puffs) {}

    // The shape of the cloud file of the clouds folder, read at the first
    // asking (names match in any case and with either separator); one that
    // cannot be read has no puffs.
    const CloudShape& Shape(const std::string& name);

    size_t PuffsLeft() const { return puffsLeft_; }
    // Puffs placed; at most PuffsLeft.
    void Take(size_t puffs) { puffsLeft_ -= puffs; }

private:
    std::unordered_map<std::string, CloudShape> shapes_;
    size_t puffsLeft_;
};
