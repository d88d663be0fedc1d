// Reading a level description from arbitrary text: no crash, no hang, and a
// description that reads prints as one that reads to the same records. Read
// inside a load, it is then refused at points spread over its reading and
// gives back all it took.
#include <cstdint>
#include <string>

#include "RefusalSweep.h"
#include "core/PLog.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelDescription description;
    std::string error;
    if (!ParseLevelDescription(text, description, error)) {
        return 0;
    }
    const std::vector<uint8_t> bytes = WriteLevelFile(BuildLevelFile(description));
    LevelDescription again;
    if (!ParseLevelDescription(PrintLevelDescription(description), again, error) ||
        WriteLevelFile(BuildLevelFile(again)) != bytes) {
        __builtin_trap();
    }
    fuzzrefusal::SweepInLoad("Level description fuzz", data, size, [&text] {
        LevelDescription read;
        std::string why;
        return ParseLevelDescription(text, read, why) && !WriteLevelFile(BuildLevelFile(read)).empty();
    });
    return 0;
}
