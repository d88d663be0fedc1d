// The lightning effect a script starts, advances with UpdateTrasser and
// gives back with Release.
#include <optional>
#include <string>

#include "core/PScriptHandles.h"
#include "game/weapons/PLightning.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace scriptfn {

// The handle holds the scripts' reference. Without a weapon name there is
// nothing to start.
int StartLighting(lua_State* state) {
    const std::optional<std::string> weapon = ReadStringArg(state, 1);
    if (!weapon) {
        return 0;
    }
    const std::optional<plat::gfxx::D3DXVECTOR3> start = ReadCheckedVectorArgs(state, 2, kAnyDistance, "StartLighting");
    const std::optional<plat::gfxx::D3DXVECTOR3> direction =
        ReadCheckedVectorArgs(state, 5, kAnyAmount, "StartLighting");
    if (!start || !direction) {
        return 0;
    }
    const CPRefPtr<CPLightning> lightning = CPLightning::Start(*weapon, *start, *direction);
    CPScriptHandles::TakeScriptReference(lightning.Get());
    PushHandle(state, CPScriptHandles::HandleOf(lightning.Get()));
    return 1;
}

}  // namespace scriptfn
