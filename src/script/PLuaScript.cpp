#include "script/PLuaScript.h"

#include <cmath>
#include <utility>

#include "core/LiveMemory.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PScriptHandles.h"
#include "core/ReadFailure.h"
#include "core/TextUtils.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptRegistry.h"

namespace {

// Called by Lua only for an error outside any protected call; Lua ends the
// process with exit code 1 once this returns.
int ScriptPanic(lua_State* state) {
    const int type = lua_type(state, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        LogMessage(GetLogStream(), 0, "\nScript Error!\n%s\n", lua_tostring(state, -1));
    } else {
        LogMessage(GetLogStream(), 0, "\nScript Error!\nerror object is a %s value\n", lua_typename(state, type));
    }
    return 0;
}

// The global "Update": ends the script's pass and keeps it alive.
int YieldAlive(lua_State* state) {
    lua_pushnumber(state, CPLuaScript::kAliveValue);
    return lua_yield(state, 1);
}

// Lua 5.1's openers must run as Lua calls. Scripts are the game's own
// code and get io and os whole, so they can read and write any file and
// run programs: they are no sandbox. Only package and debug stay closed.
void OpenLibraries(lua_State* state) {
    static const luaL_Reg kLibraries[] = {
        {"", luaopen_base},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_IOLIBNAME, luaopen_io},
        {LUA_OSLIBNAME, luaopen_os},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
    };
    for (const luaL_Reg& library : kLibraries) {
        lua_pushcfunction(state, library.func);
        lua_pushstring(state, library.name);
        lua_call(state, 1, 0);
    }
}

}  // namespace

std::string CPLuaScript::FilePath(const std::string& name) { return "data/scripts/" + name + ".lua"; }

CPLuaScript::CPLuaScript() = default;

CPLuaScript::~CPLuaScript() { CloseState(); }

plat::HRESULT CPLuaScript::Load(const std::string& name) {
    // Named even when its file is missing, so the collector's report says which.
    SetName(name);
    const std::string path = FilePath(name);
    CPFileReader reader(path);
    const plat::HRESULT status = reader.Load();
    if (plat::Failed(status)) {
        LogReadFailure("Script " + name, path);
        return status;
    }
    LoadSource(name, std::string(reinterpret_cast<const char*>(reader.GetData()), reader.GetLength()));
    return plat::S_OK;
}

void CPLuaScript::SetName(const std::string& name) {
    name_ = name;
    typeName_ = "CPLuaScript-" + name;
}

void CPLuaScript::LoadSource(const std::string& name, std::string source) {
    SetName(name);
    source_ = std::move(source);
    CloseState();
    CreateState();
    if (thread_ == nullptr) {
        return;
    }
    dead_ = !Compile();
    if (dead_) {
        // The message stays on the thread: the first pass reports it.
        LogMessage(GetLogStream(), 0, "Script %s does not compile: %s", name_.c_str(), lua_tostring(thread_, -1));
        return;
    }
    PushHandle(thread_, CPScriptHandles::HandleOf(this));
    lua_setfield(thread_, LUA_GLOBALSINDEX, "globalObject");
}

// A chunk that is not text is refused here as everywhere: every load passes
// the text chunk door (script/TextChunkDoor.h).
bool CPLuaScript::Compile() {
    return luaL_loadbuffer(thread_, source_.data(), source_.size(), name_.c_str()) == 0;
}

void CPLuaScript::CreateState() {
    state_ = luaL_newstate();
    if (state_ == nullptr) {
        LogMessage(GetLogStream(), 0, "Script %s: no memory for a Lua state", name_.c_str());
        return;
    }
    lua_atpanic(state_, ScriptPanic);
    OpenLibraries(state_);
    lua_register(state_, "Update", YieldAlive);
    RegisterScriptFunctions(state_);
    // Left on the main stack, so the collector never frees the coroutine.
    thread_ = lua_newthread(state_);
}

void CPLuaScript::CloseState() {
    if (state_ != nullptr) {
        lua_close(state_);
    }
    state_ = nullptr;
    thread_ = nullptr;
    dead_ = false;
}

bool CPLuaScript::Begin() {
    if (running_ != 0) {
        return false;
    }
    finished_ = 0;
    kill_ = 0;
    running_ = 1;
    return true;
}

void CPLuaScript::Update() {
    if (finished_ != 0 || thread_ == nullptr) {
        return;
    }
    const int status = ResumeThread();
    if (status != 0 && status != LUA_YIELD) {
        HandleError();
        return;
    }
    dead_ = status == 0;
    finished_ = YieldedAlive() ? 0 : 1;
    lua_settop(thread_, 0);
}

// No exception may cross the script's frames: it runs aside from any load.
int CPLuaScript::ResumeThread() {
    if (!dead_) {
        const LiveMemory::Aside aside;
        return lua_resume(thread_, 0);
    }
    // A compile error left its message here; otherwise the body has ended.
    if (lua_gettop(thread_) == 0) {
        lua_pushliteral(thread_, "cannot resume dead coroutine");
    }
    return LUA_ERRRUN;
}

bool CPLuaScript::YieldedAlive() const {
    // A value that is no number, or none, reads as 0.
    return std::trunc(lua_tonumber(thread_, 1)) == kAliveValue;
}

void CPLuaScript::HandleError() {
    dead_ = true;
    finished_ = 1;
    const int type = lua_type(thread_, -1);
    const bool text = type == LUA_TSTRING || type == LUA_TNUMBER;
    const std::string message =
        text ? std::string(lua_tostring(thread_, -1)) : std::string("error object is a ") + lua_typename(thread_, type) + " value";
    LogMessage(GetLogStream(), 0, "Script %s stopped: %s", name_.c_str(), message.c_str());
    // Not a message: the script stays listed, finished, as it always has.
    if (text) {
        Kill();
    }
    const Error error = DescribeError(message);
    lua_settop(thread_, 0);
    if (stopHandler_) {
        stopHandler_(*this, error);
    }
}

// Lua puts the chunk and line in front of its messages, as
// [string "name"]:line: text; an error raised without a position takes the
// line the coroutine stopped on.
CPLuaScript::Error CPLuaScript::DescribeError(const std::string& message) const {
    Error error{FilePath(name_), 0, message};
    const std::string prefix = "[string \"" + name_ + "\"]:";
    if (message.rfind(prefix, 0) == 0) {
        const size_t colon = message.find(':', prefix.size());
        bool isNumber = false;
        const int32_t line =
            colon == std::string::npos ? 0 : TextToInt(message.substr(prefix.size(), colon - prefix.size()), &isNumber);
        if (isNumber && line > 0) {
            std::string rest = message.substr(colon + 1);
            error.line = line;
            error.message = TrimString(rest);
            return error;
        }
    }
    error.line = CurrentLine();
    return error;
}

int CPLuaScript::CurrentLine() const {
    lua_Debug frame;
    for (int level = 0; lua_getstack(thread_, level, &frame) != 0; ++level) {
        if (lua_getinfo(thread_, "l", &frame) != 0 && frame.currentline > 0) {
            return frame.currentline;
        }
    }
    return 0;
}

void CPLuaScript::ReleaseAll() {
    QueueCommand("release_all", "");
    if (thread_ != nullptr) {
        Update();
    }
}

void CPLuaScript::QueueCommand(std::string_view command, std::string_view params) {
    queue_.Push(command, params);
}

bool CPLuaScript::NextCommand() {
    if (current_ != nullptr) {
        queue_.DropOldest();
        current_ = nullptr;
    }
    if (queue_.Empty()) {
        return false;
    }
    current_ = &queue_.Oldest();
    return true;
}
