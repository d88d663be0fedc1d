// Reading a level description from arbitrary text: no crash, no hang, and a
// description that reads prints as one that reads to the same records.
#include <cstdint>
#include <string>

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
    return 0;
}
