// Reading the script list ("Data\Scripts\list.dat") from arbitrary bytes,
// in a game folder holding the game's scripts: no crash, no hang, the
// scripts named are loaded (compiled, not run), a script found by a name
// has that name, and commands go out by name and by category.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cstdint>
#include <string>

#include "Check.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/PLog.h"
#include "script/PScriptManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    for (const char* script : {"main", "game_interface", "gamemenu"}) {
        fuzzscratch::CopyGameFile(std::string("data/scripts/") + script + ".lua");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzscratch::Inside scratch;
    fuzzscratch::Write("data/scripts/list.dat", data, size);
    fuzzrefusal::Sweep(data, size, [] {
        CPScriptManager manager;
        manager.LoadScriptList();
        for (const char* name : {"main", "game_interface", "gamemenu"}) {
            const CPRefPtr<CPLuaScript> script = manager.FindScript(name);
            Check(!script || script->GetName() == name);
            manager.SendCommandByName(name, "fuzz", "1,2");
        }
        for (const char* category : {"interface", "action_listener", ""}) {
            manager.SendCommandByCategory(category, "fuzz", "");
        }
        return true;
    });
    return 0;
}
