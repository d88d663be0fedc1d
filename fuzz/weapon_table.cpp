// Reading the weapon table "Data\weapons.dat" from arbitrary bytes, then
// making its weapons and firing each of them through a few passes of the
// weapons task: no crash, no hang, and nothing read is longer than the
// input.
#include <cstdint>
#include <set>
#include <string>

#include "core/FrameValues.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "game/weapons/PWeaponsSystem.h"
#include "game/weapons/WeaponTable.h"

namespace {

constexpr int kPasses = 8;
constexpr float kPassTime = 0.05f;

void CheckLines(const uint8_t* data, size_t size, std::set<std::string>& names) {
    ReadWeaponTable(data, static_cast<int32_t>(size), [size, &names](const WeaponLine& line) {
        size_t items = 0;
        for (const std::string& item : SplitShotParameters(line.parameters)) {
            items += item.size();
        }
        if (line.name.size() + line.type.size() + line.parameters.size() > size || items > line.parameters.size()) {
            __builtin_trap();
        }
        names.insert(line.name);
    });
}

void FireEvery(const uint8_t* data, size_t size, const std::set<std::string>& names) {
    CPRefPtr<CPWeaponsSystem> weapons(new CPWeaponsSystem);
    weapons->LoadTable(data, static_cast<int32_t>(size));
    const plat::gfxx::D3DXVECTOR3 origin(0.0f, 0.0f, 1.0f);
    const plat::gfxx::D3DXVECTOR3 ahead(1.0f, 0.5f, 0.25f);
    for (const std::string& name : names) {
        weapons->Fire(name, origin, ahead, -1.0f, nullptr);
    }
    for (int pass = 0; pass < kPasses; ++pass) {
        DeltaTime = kPassTime;
        weapons->Update();
    }
    weapons->ClearShots();
    weapons = nullptr;
    DeltaTime = 0.0f;
    CollectGarbage();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::set<std::string> names;
    CheckLines(data, size, names);
    FireEvery(data, size, names);
    return 0;
}
