#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "core/PFileReader.h"
#include "game/puzzle/LevelFile.h"
#include "game/puzzle/LevelSolver.h"

namespace gamedata {

// The shortest way through a shipped level, from its file in the data.
inline std::vector<LevelMove> Solution(int number) {
    const std::filesystem::path path = SourceData() / "levels" / ("level" + std::to_string(number) + ".lvl");
    CPFileReader reader(path.string(), ReadBytes(path));
    LevelFileData data;
    EXPECT_TRUE(ReadLevelFile(reader, data));
    return LevelSolver().Solve(data).Moves;
}

}  // namespace gamedata
