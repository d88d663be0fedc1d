// The engine's own script functions: the command queue, sending commands,
// handles and references, and small utilities.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "core/PLog.h"
#include "core/PScriptHandles.h"
#include "core/PTokenizer.h"
#include "script/PCommandRead.h"
#include "script/PLuaScript.h"
#include "script/PScriptManager.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"
#include "scriptapi/ScriptRegistry.h"

namespace {

int GetDeltaTime(lua_State* state) {
    lua_pushnumber(state, DeltaTime);
    return 1;
}

int AddRef(lua_State* state) {
    CPScriptHandles::TakeScriptReference(ReadHandleArg<CPRefObject>(state, 1));
    return 0;
}

int Release(lua_State* state) {
    CPRefObject* const object = ReadHandleArg<CPRefObject>(state, 1);
    if (object != nullptr && !CPScriptHandles::DropScriptReference(object)) {
        LogMessage(GetLogStream(), 0, "Release ignored: scripts hold no reference to %s", object->GetTypeName());
    }
    return 0;
}

int DumpObjectsFunction(lua_State*) {
    DumpObjects();
    return 0;
}

using Sender = void (CPScriptManager::*)(std::string_view, std::string_view, std::string_view);

// The three texts are read before the host is asked, so a bad argument
// ends the call even when there is no host. They stay on the stack, so the
// host reads them where they are.
int SendCommand(lua_State* state, Sender send) {
    const std::string_view target = ReadCheckedTextArg(state, 1);
    const std::string_view command = ReadCheckedTextArg(state, 2);
    const std::string_view params = ReadCheckedTextArg(state, 3);
    if (CPScriptManager* const manager = GetScriptManager()) {
        (manager->*send)(target, command, params);
    }
    return 0;
}

int SendCommandByName(lua_State* state) { return SendCommand(state, &CPScriptManager::SendCommandByName); }

int SendCommandByCategory(lua_State* state) { return SendCommand(state, &CPScriptManager::SendCommandByCategory); }

// The script whose own handle is argument 1.
CPLuaScript* ScriptArg(lua_State* state) { return ReadHandleArg<CPLuaScript>(state, 1); }

int SetNextCommand(lua_State* state) {
    CPLuaScript* const script = ScriptArg(state);
    lua_pushboolean(state, script != nullptr && script->NextCommand());
    return 1;
}

int GetCurrentCommand(lua_State* state) {
    const CPCommandRead read(ScriptArg(state));
    if (read.Get() == nullptr) {
        return 0;
    }
    PushText(state, read.Get()->GetCommand());
    return 1;
}

int GetCurrentParams(lua_State* state) {
    const CPCommandRead read(ScriptArg(state));
    if (read.Get() == nullptr) {
        return 0;
    }
    // A C function has LUA_MINSTACK free places; only more need a check.
    int pushed = 0;
    size_t cut = 0;
    read.Get()->ForEachParam([&](std::string_view param) {
        if (cut == 0 && (pushed < LUA_MINSTACK || lua_checkstack(state, 1) != 0)) {
            PushText(state, param);
            ++pushed;
        } else {
            ++cut;
        }
    });
    if (cut > 0) {
        LogTextsCut(static_cast<size_t>(pushed), static_cast<size_t>(pushed) + cut);
    }
    return pushed;
}

int PointerToString(lua_State* state) {
    PushText(state, CPScriptHandles::Format(ReadHandleArg<CPRefObject>(state, 1)));
    return 1;
}

// Leading decimal digits, as atoi reads them; a value that names no live
// object gives the null handle.
int StringToPointer(lua_State* state) {
    // Lua keeps a zero byte after every text.
    const long long value = std::strtoll(ReadCheckedTextArg(state, 1).data(), nullptr, 10);
    const int32_t handle =
        value > 0 && value <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(value) : 0;
    PushHandle(state, CPScriptHandles::Find(handle) == nullptr ? 0 : handle);
    return 1;
}

int CheckString(lua_State* state) {
    PushText(state, ReadCheckedTextArg(state, 1));
    return 1;
}

int SplitString(lua_State* state) {
    CPTokenizer tokenizer(std::string(ReadCheckedTextArg(state, 1)), std::string(ReadCheckedTextArg(state, 2)),
                          true);
    std::vector<std::string> tokens;
    for (std::string token; tokenizer.NextToken(token);) {
        tokens.push_back(token);
    }
    return PushTexts(state, tokens);
}

int KillAllTasks(lua_State*) {
    if (CPKernel* const kernel = GetKernel()) {
        kernel->KillAllTasks();
    }
    return 0;
}

// Toward zero. NaN has no whole part: it gives 0, as the integer reader
// does, so no NaN comes out of a count a script makes with it.
int ToInt(lua_State* state) {
    const double whole = std::trunc(ReadNumberArg(state, 1));
    lua_pushnumber(state, std::isnan(whole) ? 0.0 : whole);
    return 1;
}

}  // namespace

const ScriptFunction g_EngineFunctions[] = {
    {"GetDeltaTime", Guarded<GetDeltaTime>},
    {"AddRef", Guarded<AddRef>},
    {"DumpObjects", Guarded<DumpObjectsFunction>},
    {"Release", Guarded<Release>},
    {"SendCommandByName", Guarded<SendCommandByName>},
    {"SendCommandByObject", Guarded<scriptfn::SendCommandByObject>},
    {"SendCommandByCategory", Guarded<SendCommandByCategory>},
    {"SetNextCommand", GuardedWithoutCollection<SetNextCommand>},
    {"GetCurrentCommand", Guarded<GetCurrentCommand>},
    {"GetCurrentParams", Guarded<GetCurrentParams>},
    {"PointerToString", Guarded<PointerToString>},
    {"StringToPointer", Guarded<StringToPointer>},
    {"SetPTransformation", Guarded<scriptfn::SetPTransformation>},
    {"CheckString", Guarded<CheckString>},
    {"GetChildObject", Guarded<scriptfn::GetChildObject>},
    {"SetVisible", Guarded<scriptfn::SetVisible>},
    {"SetCollision", Guarded<scriptfn::SetCollision>},
    {"SplitString", Guarded<SplitString>},
    {"LoadRenderObject", Guarded<scriptfn::LoadRenderObject>},
    {"DrawDynamicObject", Guarded<scriptfn::DrawDynamicObject>},
    {"SetAnimation", Guarded<scriptfn::SetAnimation>},
    {"GetParentObject", Guarded<scriptfn::GetParentObject>},
    {"ActivateObject", Guarded<scriptfn::ActivateObject>},
    {"DeactivateObject", Guarded<scriptfn::DeactivateObject>},
    {"SetFade", Guarded<scriptfn::SetFade>},
    {"LockButton", Guarded<scriptfn::LockButton>},
    {"UnlockButton", Guarded<scriptfn::UnlockButton>},
    {"KillAllTasks", Guarded<KillAllTasks>},
    {"ToInt", Guarded<ToInt>},
    {"PlayMusic", Guarded<scriptfn::PlayMusic>},
    {nullptr, nullptr},
};
