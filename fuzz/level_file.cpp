// Reading a level file from arbitrary bytes: no crash, no hang, the reader
// never passes the data, and what was read describes and prints as a level
// description that reads back to the same level, names and all.
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPFileReader reader("fuzz.lvl", std::vector<uint8_t>(data, data + size));
    LevelFileData level;
    const bool read = ReadLevelFile(reader, level);
    if (reader.GetCursor() > reader.GetLength() || reader.HasOverrun()) {
        __builtin_trap();
    }
    if (!read) {
        return 0;
    }
    for (const LevelObjectRecord& object : level.Objects) {
        ClassifyLevelRecord(object.Name);
        TileTextOfRecord(object.Name);
    }
    const LevelDescription described = DescribeLevelFile(level);
    LevelDescription reread;
    std::string error;
    Check(ParseLevelDescription(PrintLevelDescription(described), reread, error) &&
          WriteLevelFile(BuildLevelFile(reread)) == WriteLevelFile(BuildLevelFile(described)));
    return 0;
}
