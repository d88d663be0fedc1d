// Reading "DATA\coeff.dat" from arbitrary bytes: no crash, and the
// coefficients are always finite numbers.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cmath>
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
        gameData.ReadCoefficients(data, static_cast<uint32_t>(size));
        Check(std::isfinite(gameData.DamageCoefficient) && std::isfinite(gameData.BonusCoefficient) &&
              std::isfinite(gameData.TimeCoefficient));
        return true;
    });
    return 0;
}
