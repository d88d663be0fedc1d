// Reading "Data\strings.txt" from arbitrary bytes: no crash, and reading the
// same text twice leaves the table as once.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cstdint>

#include "Check.h"
#include "RefusalSweep.h"
#include "core/PLog.h"
#include "game/progress/PGameData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzrefusal::Sweep(data, size, [data, size] {
        CPGameData gameData;
        gameData.ReadStrings(data, static_cast<uint32_t>(size));
        const auto once = gameData.Strings;
        gameData.ReadStrings(data, static_cast<uint32_t>(size));
        Check(gameData.Strings == once);
        return true;
    });
    return 0;
}
