// Reading the weapon table "Data\weapons.dat" from arbitrary bytes and
// splitting every line's parameters: no crash, no hang, and nothing read is
// longer than the input.
#include <cstdint>
#include <string>

#include "core/PLog.h"
#include "game/WeaponTable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadWeaponTable(data, static_cast<int32_t>(size), [size](const WeaponLine& line) {
        size_t items = 0;
        for (const std::string& item : SplitShotParameters(line.parameters)) {
            items += item.size();
        }
        if (line.name.size() + line.type.size() + line.parameters.size() > size || items > line.parameters.size()) {
            __builtin_trap();
        }
    });
    return 0;
}
