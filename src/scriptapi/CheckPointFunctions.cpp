// Script functions on the level's checkpoints: the one the race shows and
// where it stands. Without a level each changes nothing.
#include "game/puzzle/PLevel.h"
#include "script/PScriptManager.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace scriptfn {

// Moves the shown checkpoint to (x, y) on the ground.
int ChangeCheckpointPosition(lua_State* state) {
    CPLevel* const level = GetLevel();
    const std::optional<float> x = ReadCheckedFloatArg(state, 1, kAnyDistance, "ChangeCheckpointPosition");
    const std::optional<float> y = ReadCheckedFloatArg(state, 2, kAnyDistance, "ChangeCheckpointPosition");
    if (level != nullptr && level->CurrentCheckPoint && x && y) {
        level->CurrentCheckPoint->SetPosition(plat::gfxx::D3DXVECTOR3(*x, *y, 0.0f));
    }
    return 0;
}

// Shows the next checkpoint and tells the main scripts; past the last one
// no checkpoint is shown. The next place itself stays where it is.
int ShowCheckPoint(lua_State*) {
    return WithService(GetLevel(), [](CPLevel& level) {
        if (level.NextCheckPoint >= level.CheckPoints.size()) {
            level.CurrentCheckPoint = nullptr;
            return;
        }
        level.CurrentCheckPoint = level.CheckPoints[level.NextCheckPoint].Object;
        level.CurrentCheckPoint->SetVisible(true);
        if (CPScriptManager* const scripts = GetScriptManager()) {
            scripts->SendCommandByCategory("main", "say_show", "");
        }
    });
}

}  // namespace scriptfn
