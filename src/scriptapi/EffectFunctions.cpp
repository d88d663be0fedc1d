// Script functions on the level's light, the renderer's effect settings,
// effects a script steps itself, and the debug tuning of the player
// vehicle's car.
#include <algorithm>
#include <array>

#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "core/PScriptHandles.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/PCar.h"
#include "game/weapons/SteppedEffect.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace {

// The car parameters the tuning index picks, each with its step.
struct TunedParameter {
    // A pointer to member that chooses which float of the car's parameters is tuned.
    float CarParameters::*value;
    // The amount one Pleft or Pright call subtracts or adds.
    float step;
};

// Array order is the tuning index: index 0 is sensorInset, 8 is damping, and 18 is pitchFactor.
constexpr std::array<TunedParameter, 19> kTunedParameters = {{
    {&CarParameters::sensorInset, 0.01f},
    {&CarParameters::sensorHeight, 0.01f},
    {&CarParameters::suspensionLength, 0.01f},
    {&CarParameters::wheelRadius, 0.01f},
    {&CarParameters::frontMinOffset, 0.01f},
    {&CarParameters::rearMinOffset, 0.01f},
    {&CarParameters::frontSpring, 1.0f},
    {&CarParameters::rearSpring, 1.0f},
    {&CarParameters::damping, 10.0f},
    {&CarParameters::maxForwardSpeed, 1.0f},
    {&CarParameters::maxReverseSpeed, 1.0f},
    {&CarParameters::frontGrip, 1.0f},
    {&CarParameters::rearGrip, 1.0f},
    {&CarParameters::slideLimit, 0.05f},
    {&CarParameters::frontAcceleration, 1.0f},
    {&CarParameters::rearAcceleration, 1.0f},
    {&CarParameters::brakeForce, 0.1f},
    {&CarParameters::yawFactor, 0.05f},
    {&CarParameters::pitchFactor, 0.05f},
}};
// This is 18. Both MoveTuningIndex and TuneParameter keep the index within 0 to 18.
constexpr int32_t kLastTuningIndex = static_cast<int32_t>(kTunedParameters.size()) - 1;

int PushColour(lua_State* state, const plat::gfx::D3DCOLORVALUE& c) {
    // Pushes r, g, b, a in that order, returning the sum of PushNumber's counts.
    return PushNumber(state, c.r) + PushNumber(state, c.g) + PushNumber(state, c.b) + PushNumber(state, c.a);
}

// Four floats from the stack position on.
plat::gfx::D3DCOLORVALUE ReadColour(lua_State* state, int first) {
    // Stack positions first to first+3 are read as r, g, b, a, the same order PushColour uses.
    return {ReadFloatArg(state, first), ReadFloatArg(state, first + 1), ReadFloatArg(state, first + 2),
            ReadFloatArg(state, first + 3)};
}

void MoveTuningIndex(int32_t step) {
    WithService(GetGameData(), [step](CPGameData& data) {
        // The index is clamped, so Pup at 0 stays at 0. From 17, Pdown goes to 18, and a second
        // Pdown stays at 18.
        data.TuningIndex = std::clamp(data.TuningIndex + step, 0, kLastTuningIndex);
    });
}

// The tuned parameter of the player vehicle's car moves by its step in
// the direction given.
void TuneParameter(float direction) {
    const CPLevel* const level = GetLevel();
    const CPGameData* const data = GetGameData();
    CPCar* const car = level != nullptr && level->PlayerVehicle ? level->PlayerVehicle->GetCar() : nullptr;
    // With no level, no player vehicle, no car, no game data, or an index outside the table,
    // nothing changes.
    if (car == nullptr || data == nullptr || data->TuningIndex < 0 || data->TuningIndex > kLastTuningIndex) {
        return;
    }
    const TunedParameter& tuned = kTunedParameters[static_cast<size_t>(data->TuningIndex)];
    // The chosen field changes in place. For example, at index 8 (damping, step 10), Pright adds
    // 10 and Pleft subtracts 10.
    car->GetParams().*tuned.value += direction * tuned.step;
}

}  // namespace

namespace scriptfn {

int GetLight(lua_State* state) {
    const CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const plat::gfx::D3DLIGHT9& light = level->Light;
    // Fifteen values: diffuse, specular and ambient as r, g, b, a each, then direction x, y, z.
    // SetLight reads the same layout from arguments 1 to 15.
    return PushColour(state, light.Diffuse) + PushColour(state, light.Specular) + PushColour(state, light.Ambient) +
           PushNumber(state, light.Direction.x) + PushNumber(state, light.Direction.y) +
           PushNumber(state, light.Direction.z);
}

int SetLight(lua_State* state) {
    return WithService(GetLevel(), [state](CPLevel& level) {
        plat::gfx::D3DLIGHT9& light = level.Light;
        light.Diffuse = ReadColour(state, 1);
        light.Specular = ReadColour(state, 5);
        light.Ambient = ReadColour(state, 9);
        light.Direction = {ReadFloatArg(state, 13), ReadFloatArg(state, 14), ReadFloatArg(state, 15)};
    });
}

int SetMotionBlur(lua_State* state) {
    return WithService(GetRender(), [state](CPRender& render) { render.SetMotionBlur(ReadFloatArg(state, 1)); });
}

int SetRadialBlur(lua_State* state) {
    CPRender* const render = GetRender();
    // With no renderer, the grid passed on is null, the same as when the renderer has no blur
    // grid.
    return WithService(render != nullptr ? render->GetBlurGrid() : nullptr,
                       [state](CPBlurGrid& grid) { grid.strength = ReadFloatArg(state, 1); });
}

int SetLightCoeff(lua_State* state) {
    return WithService(GetRender(), [state](CPRender& render) { render.SetLightCoeff(ReadFloatArg(state, 1)); });
}

// A handle that names no stepped effect counts as an effect that has run
// its course.
int UpdateTrasser(lua_State* state) {
    CPGameObject* const object = ReadHandleArg<CPGameObject>(state, 1);
    // The cast gives null both for a null handle and for an object that is not a SteppedEffect.
    auto* const effect = dynamic_cast<SteppedEffect*>(object);
    if (effect == nullptr) {
        return PushNumber(state, SteppedEffect::kSpent);
    }
    CPRefPtr<CPGameObject> struck;
    // Advance returns a status and may set struck to the object the effect hit.
    const int32_t status = effect->Advance(struck);
    CPRender* const render = GetRender();
    // The object is drawn only when the step moved on and the renderer has a render block.
    if (status == SteppedEffect::kMovedOn && render != nullptr && render->GetRenderBlock()) {
        render->GetRenderBlock()->DrawObject(CPRefPtr<CPGameObject>(object));
    }
    PushNumber(state, status);
    // One value when nothing was struck. Otherwise the status is followed by the struck object's
    // handle.
    if (!struck) {
        return 1;
    }
    PushHandle(state, CPScriptHandles::HandleOf(struck.Get()));
    return 2;
}

int Pup(lua_State*) {
    // Pup moves the tuning index one entry back toward sensorInset, and Pdown moves it one entry
    // forward.
    MoveTuningIndex(-1);
    return 0;
}

int Pdown(lua_State*) {
    MoveTuningIndex(1);
    return 0;
}

int Pleft(lua_State*) {
    TuneParameter(-1.0f);
    return 0;
}

int Pright(lua_State*) {
    TuneParameter(1.0f);
    return 0;
}

}  // namespace scriptfn
