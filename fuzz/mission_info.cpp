// Reading a mission description from arbitrary bytes: no crash, with and
// without a level's named points.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cstdint>

#include "RefusalSweep.h"
#include "core/PLog.h"
#include "game/progress/PGameData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const SourcePointMap points = {{"p1", {1, 2, 3}}, {"left", {-4, 5, 0}}};
    fuzzrefusal::Sweep(data, size, [data, size] {
        CPGameData gameData;
        gameData.ReadMissionInfo(data, static_cast<uint32_t>(size), &points);
        gameData.ReadMissionInfo(data, static_cast<uint32_t>(size), nullptr);
        return true;
    });
    return 0;
}
