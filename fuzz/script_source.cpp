// Loading a script from arbitrary bytes through the script task's own read
// of its file: no crash and no hang, and compiled only, never run. A
// precompiled chunk (the escape byte first) is refused whatever its header
// promises, and its first pass ends the script with the reason.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cstdint>
#include <string>

#include "Check.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/PLog.h"
#include "core/PRefPtr.h"
#include "script/PLuaScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

namespace {

void LoadScript(const uint8_t* data, size_t size) {
    const CPRefPtr<CPLuaScript> script(new CPLuaScript);
    if (plat::Failed(script->Load("fuzz")) || size == 0 || data[0] != 0x1b) {
        return;
    }
    std::string reason;
    script->SetStopHandler([&reason](const CPLuaScript&, const CPLuaScript::Error& error) { reason = error.message; });
    script->Begin();
    script->Update();
    Check(script->IsFinished() && reason.find("is not text") != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzscratch::Inside scratch;
    fuzzscratch::Write("data/scripts/fuzz.lua", data, size);
    fuzzrefusal::Sweep(data, size, [data, size] {
        LoadScript(data, size);
        return true;
    });
    return 0;
}
