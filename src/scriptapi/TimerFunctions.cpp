// Script functions on the frame timer and the frame values, and the two
// drawing aids that act on the current frame.
#include "Render/PRender.h"
#include "core/CheckedNumber.h"
#include "core/FrameValues.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/Settings.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace {

constexpr uint32_t kLineColour = 0xFFFF0000u;
// Game time may stand still or run up to a hundred times faster than real
// time; past that a single frame would cover minutes of play.
constexpr NumberRange kTimeScales{0.0, 100.0};

}  // namespace

namespace scriptfn {

int ClearTimer(lua_State*) {
    DeltaTime = 0.0f;
    return 0;
}

// The kernel drops the ended timer at its next walk; game time stands
// still until StartGlobalTimer.
int StopGlobalTimer(lua_State*) {
    WithService(GetGlobalTimer(), [](CPGlobalTimer& timer) { timer.End(); });
    DeltaTime = 0.0f;
    return 0;
}

// The timer's Begin restarts its time base, so the pause is not counted.
// The kernel lists a timer stopped in this same pass only once.
int StartGlobalTimer(lua_State*) {
    CPGlobalTimer* const timer = GetGlobalTimer();
    CPKernel* const kernel = GetKernel();
    if (timer != nullptr && kernel != nullptr) {
        kernel->AddTask(CPRefPtr<CPTask>(timer));
    }
    return 0;
}

int GetFullTime(lua_State* state) { return PushNumber(state, GlobalTime); }

int IsWeather(lua_State* state) { return PushFlag(state, g_Settings.weather != 0); }

int SetTemp(lua_State* state) {
    const float scale = ReadFloatArg(state, 1);
    if (CheckNumber(scale, kTimeScales, {"SetTemp", {}, "time scale", "the call is ignored"})) {
        TimeScale = scale;
    }
    return 0;
}

int GetTemp(lua_State* state) { return PushNumber(state, TimeScale); }

int DrawLine(lua_State* state) {
    const std::optional<plat::gfxx::D3DXVECTOR3> from = ReadCheckedVectorArgs(state, 1, kAnyDistance, "DrawLine");
    const std::optional<plat::gfxx::D3DXVECTOR3> to = ReadCheckedVectorArgs(state, 4, kAnyDistance, "DrawLine");
    CPRender* const render = GetRender();
    if (render != nullptr && from && to) {
        const float ends[2][3] = {{from->x, from->y, from->z}, {to->x, to->y, to->z}};
        render->DrawLine(kLineColour, ends[0], ends[1]);
    }
    return 0;
}

int InitWarning(lua_State* state) {
    return WithService(GetRender(), [&](CPRender& render) { render.ShowLoadingScreen(ReadIntegerArg(state, 1)); });
}

}  // namespace scriptfn
