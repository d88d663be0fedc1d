// Script functions on the key bindings of the input task and their file,
// "Actions.cfg".
#include <string>

#include "Input/NInput.h"
#include "core/FrameValues.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace {

void SetTableText(lua_State* state, int32_t key, const std::string& text) {
    lua_pushnumber(state, key);
    PushText(state, text);
    lua_settable(state, -3);
}

// Pushes a table of one field of every action, in action order.
template <typename Field>
void PushActionField(lua_State* state, const CNActionBindings& bindings, Field field) {
    lua_newtable(state);
    int32_t key = 0;
    for (const std::string& name : bindings.GetActionNames()) {
        const CNInputBinding* const binding = bindings.FindAction(name);
        SetTableText(state, ++key, binding == nullptr ? std::string() : field(*binding));
    }
}

}  // namespace

namespace scriptfn {

// The frame time of this pass is dropped, so no action runs on a stale one.
int SetActions(lua_State* state) {
    WithService(GetInput(), [&](CNInput& input) { input.SetDispatchActions(ReadFlagArg(state, 1)); });
    DeltaTime = 0.0f;
    return 0;
}

int SetAssignKey(lua_State*) {
    return WithService(GetInput(), [](CNInput& input) { input.SetAssignKeyMode(true); });
}

// Argument 1 names the action by its value, as the bindings know it.
int SetAction(lua_State* state) {
    const std::optional<std::string_view> value = ReadTextArg(state, 1);
    const std::optional<std::string_view> keyName = ReadTextArg(state, 2);
    CNInput* const input = GetInput();
    if (value && keyName && input != nullptr) {
        input->SetAction(std::string(*value), std::string(*keyName));
    }
    return 0;
}

// The number of actions, their key names and their values.
int GetActionNames(lua_State* state) {
    const CNInput* const input = GetInput();
    if (input == nullptr) {
        return 0;
    }
    const CNActionBindings& bindings = input->GetBindings();
    lua_pushnumber(state, static_cast<double>(bindings.GetActionNames().size()));
    PushActionField(state, bindings, [](const CNInputBinding& binding) { return binding.keyName; });
    PushActionField(state, bindings, [](const CNInputBinding& binding) { return binding.value; });
    return 3;
}

int SaveActions(lua_State*) {
    return WithService(GetInput(), [](const CNInput& input) { input.SaveActions(); });
}

// Read back even when the write failed, so the bindings always match the
// file as a fresh start would read it.
int UpdateActions(lua_State*) {
    return WithService(GetInput(), [](CNInput& input) {
        input.SaveActions();
        input.LoadActions(CNInput::kActionsFile);
    });
}

int LoadActions(lua_State* state) {
    const std::optional<std::string_view> file = ReadTextArg(state, 1);
    CNInput* const input = GetInput();
    if (file && input != nullptr) {
        input->LoadActions(std::string(*file));
    }
    return 0;
}

}  // namespace scriptfn
