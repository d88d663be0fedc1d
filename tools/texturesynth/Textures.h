// The game's textures, each painted from a short recipe.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Image.h"

using NamedImage = std::pair<std::string, Image>;

std::vector<NamedImage> MakeTextures();
// Each level's ground: "level<n>/color.dds", a dry field whose tint moves
// with the level, and "level<n>/detail1.dds", the grain repeated over it.
std::vector<NamedImage> MakeTerrainTextures(int levelCount);
