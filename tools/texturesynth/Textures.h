// The game's textures, each painted from a short recipe.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Image.h"

using NamedImage = std::pair<std::string, Image>;

std::vector<NamedImage> MakeTextures();
