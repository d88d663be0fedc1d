// Reading "Data\strings.txt" from arbitrary bytes: no crash, and reading the
// same text twice leaves the table as once.
#include <cstdint>

#include "core/PLog.h"
#include "game/progress/PGameData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPGameData gameData;
    gameData.ReadStrings(data, static_cast<uint32_t>(size));
    const auto once = gameData.Strings;
    gameData.ReadStrings(data, static_cast<uint32_t>(size));
    if (gameData.Strings != once) {
        __builtin_trap();
    }
    return 0;
}
