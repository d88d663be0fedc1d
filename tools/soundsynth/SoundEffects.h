// The named sound effects of the puzzle, each a short recipe for the synthesiser.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Synth.h"

using NamedSound = std::pair<std::string, std::vector<float>>;

std::vector<NamedSound> MakeSoundEffects(Synth& synth);
