// Reading "DATA\player.dat" from arbitrary bytes: no crash, and "none" never
// survives as a part name.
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
        const CarInfo car = CPGameData::ReadPlayer(data, static_cast<uint32_t>(size));
        for (const std::string* name : {&car.Weapon1, &car.Weapon2, &car.Weapon3, &car.Equipment1, &car.Equipment2,
                                        &car.Bumper, &car.Engine, &car.Armor, &car.SuperWeapon, &car.Mine}) {
            Check(*name != "none");
        }
        return true;
    });
    return 0;
}
