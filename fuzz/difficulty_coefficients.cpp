// Reading "DATA\coeff.dat" from arbitrary bytes: no crash, and the
// coefficients are always finite numbers.
#include <cmath>
#include <cstdint>

#include "core/PLog.h"
#include "game/progress/PGameData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPGameData gameData;
    gameData.ReadCoefficients(data, static_cast<uint32_t>(size));
    if (!std::isfinite(gameData.DamageCoefficient) || !std::isfinite(gameData.BonusCoefficient) ||
        !std::isfinite(gameData.TimeCoefficient)) {
        __builtin_trap();
    }
    return 0;
}
