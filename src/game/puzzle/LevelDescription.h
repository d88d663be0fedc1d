#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/puzzle/LevelFile.h"

// A level as its author writes it: a map of tile letters as the player sees
// the board (left to right is world -x, top to bottom world -y, two units a
// letter), the start on one of its letters, and records that do not fit a
// map. The text form, line by line ('#' starts a comment line):
//
//   tile R ring,1          a letter for a tile text (P plate, F finish,
//   tile d doorxplus,1,0   S strong and W weak are known; '.' and ' ' are
//                          no tile)
//   origin 4 2             world x and y of the map's top-left letter; by
//                          default the map is centred on the board
//   map                    the rows of letters, up to "end"
//   PPRd
//   ..PF
//   end
//   start 1 1              the block's start: map line and letter from 1
//   object player 0 0      any other record: name, world x and y
//   path c_path 0 0 40 0 40 40   a closed path through world points (x y
//                          pairs, at least two), straight from each to
//                          the next and from the last back to the first
struct LevelDescription {
    std::map<char, std::string> Letters;
    std::vector<std::string> Map;
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    // 1-based; 0 for none.
    int32_t StartLine = 0;
    int32_t StartColumn = 0;

    struct Object {
        std::string Name;
        float X = 0.0f;
        float Y = 0.0f;
    };
    std::vector<Object> Objects;

    struct Path {
        std::string Name;
        // World x and y of each corner, at height 0.
        std::vector<std::pair<float, float>> Points;
    };
    std::vector<Path> Paths;
};

// The letters every description knows.
const std::map<char, std::string>& DefaultTileLetters();

// False with a message naming the line for text that is not a description.
bool ParseLevelDescription(const std::string& text, LevelDescription& description, std::string& error);
std::string PrintLevelDescription(const LevelDescription& description);

// The records of a description: the start as "player", then the map's
// tiles row by row (named by their tile text), then the other objects; and
// its paths.
LevelFileData BuildLevelFile(const LevelDescription& description);
// A description of a file's records: tiles on even cells of the board go
// into the map, everything else into objects; a path by the starts of its
// segments.
LevelDescription DescribeLevelFile(const LevelFileData& data);
