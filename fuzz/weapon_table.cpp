// Reading the weapon table "Data\weapons.dat" from arbitrary bytes, then
// making its weapons and firing every one of them on each pass of a second
// of the weapons task, as a script firing every pass would, then running a
// frame of years and some frames after it, with the particle manager of the
// game's own particle files taking what they spawn: no crash, no hang, no
// pile of shots or particles past their budgets, and nothing read is
// longer than the input. The table's load, as the weapons task begins, is
// then refused at points spread over it, and gives back all it took.
#include <cstdint>
#include <set>
#include <string>

#include "Check.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/FrameValues.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "game/weapons/PWeaponsSystem.h"
#include "game/weapons/WeaponTable.h"
#include "scene/PParticlesManager.h"

namespace {

// A second in passes of a tenth: a table at the budgets, whose every pass
// moves the most particles there may be, then costs its first run some half
// a second of processor time.
constexpr int kFiringPasses = 10;
constexpr float kFiringPass = 1.0f / 10.0f;
constexpr float kFramesAfter[] = {1e9f, 0.05f, 0.05f, 0.05f};

CPParticlesManager* g_Particles = nullptr;

void CheckLines(const uint8_t* data, size_t size, std::set<std::string>& names) {
    ReadWeaponTable(data, static_cast<int32_t>(size), [size, &names](const WeaponLine& line) {
        size_t items = 0;
        for (const std::string& item : SplitShotParameters(line.parameters)) {
            items += item.size();
        }
        Check(line.name.size() + line.type.size() + line.parameters.size() <= size &&
              items <= line.parameters.size());
        names.insert(line.name);
    });
}

void RunPass(CPWeaponsSystem& weapons, float frame) {
    DeltaTime = frame;
    weapons.Update();
    g_Particles->Update();
}

void FireEvery(const uint8_t* data, size_t size, const std::set<std::string>& names) {
    CPRefPtr<CPWeaponsSystem> weapons(new CPWeaponsSystem);
    weapons->LoadTable(data, static_cast<int32_t>(size));
    const plat::gfxx::D3DXVECTOR3 origin(0.0f, 0.0f, 1.0f);
    const plat::gfxx::D3DXVECTOR3 ahead(1.0f, 0.5f, 0.25f);
    for (int pass = 0; pass < kFiringPasses; ++pass) {
        for (const std::string& name : names) {
            weapons->Fire(name, origin, ahead, -1.0f, nullptr);
        }
        RunPass(*weapons, kFiringPass);
    }
    for (const float frame : kFramesAfter) {
        RunPass(*weapons, frame);
    }
    weapons->ClearShots();
    weapons = nullptr;
    g_Particles->ClearAll();
    DeltaTime = 0.0f;
    CollectGarbage();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    for (const char* file : {"data/particles.dat", "data/spots.dat", "data/particlesystems.dat", "data/flames.dat"}) {
        fuzzscratch::CopyGameFile(file);
    }
    const fuzzscratch::Inside scratch;
    g_Particles = new CPParticlesManager;  // lives for the whole run
    g_Particles->AddRef();
    Check(g_Particles->Begin());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::set<std::string> names;
    CheckLines(data, size, names);
    FireEvery(data, size, names);
    fuzzscratch::Write("data/weapons.dat", data, size);
    const fuzzscratch::Inside scratch;
    // The game keeps a refused weapons system, which must keep nothing of
    // its table.
    const auto begin = [](const CPRefPtr<CPWeaponsSystem>& weapons) { return weapons->Begin(); };
    fuzzrefusal::Sweep(data, size,
                       refusal::KeepingRefused([] { return CPRefPtr<CPWeaponsSystem>(new CPWeaponsSystem); }, begin));
    return 0;
}
