#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "core/PTask.h"
#include "platform/PlatError.h"
#include "script/PCommandQueue.h"
#include "script/PScriptCommand.h"

// One script of the game flow: a task with its own Lua state and one
// coroutine running the script's main chunk. Each Update resumes the
// coroutine once; the script stays alive while it yields 7 (what the global
// "Update" does) and reads its queued commands while it runs.
class CPLuaScript : public CPTask {
public:
    static constexpr int kAliveValue = 7;

    // Where and why a script stopped on an error; line 0 when unknown.
    struct Error {
        std::string file;
        int line = 0;
        std::string message;
    };
    using StopHandler = std::function<void(const CPLuaScript& script, const Error& error)>;

    CPLuaScript();
    ~CPLuaScript() override;

    // The script file of a name: "data/scripts/<name>.lua".
    static std::string FilePath(const std::string& name);
    // Reads the script's file and compiles it; fails only when the
    // file cannot be read. A compile error still loads: the first pass ends
    // the script.
    plat::HRESULT Load(const std::string& name);
    // Builds a fresh state and compiles source as this script's chunk; a
    // source that is not text does not compile.
    void LoadSource(const std::string& name, std::string source);

    bool Begin() override;
    void Update() override;
    int32_t GetKind() const override { return kind_; }
    void SetKind(int32_t kind) { kind_ = kind; }
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return typeName_.c_str(); }

    // The last run at shutdown: queues "release_all" and resumes once.
    void ReleaseAll();

    // Commands arrive first in, first out; the current command stays put
    // while others are queued.
    void QueueCommand(std::string_view command, std::string_view params);
    // Drops the current command and makes the oldest one left current.
    bool NextCommand();
    const CPScriptCommand* GetCurrentCommand() const { return current_; }
    // The current command, kept whole until let go even when the script
    // moves on meanwhile (see CPCommandRead); null when there is none.
    const CPScriptCommand* HoldCurrentCommand() {
        if (current_ != nullptr) {
            queue_.Hold(*current_);
        }
        return current_;
    }
    void LetGoOfCommand(const CPScriptCommand& command) { queue_.LetGo(command); }

    const std::string& GetName() const { return name_; }
    bool IsFinished() const { return finished_ != 0; }
    lua_State* GetThread() const { return thread_; }
    // Told when the script stops on an error (at run time or because its
    // chunk does not compile).
    void SetStopHandler(StopHandler handler) { stopHandler_ = std::move(handler); }

private:
    void SetName(const std::string& name);
    void CreateState();
    // Leaves the chunk on the thread, or the reason it does not compile.
    bool Compile();
    void CloseState();
    int ResumeThread();
    bool YieldedAlive() const;
    void HandleError();
    Error DescribeError(const std::string& message) const;
    int CurrentLine() const;

    int32_t kind_ = KindNone;
    std::string name_;
    std::string typeName_ = "CPLuaScript-";
    lua_State* state_ = nullptr;
    lua_State* thread_ = nullptr;
    std::string source_;
    uint8_t finished_ = 1;
    // Lua 5.1 cannot tell a coroutine whose body ended from a fresh one, so
    // the script remembers that its coroutine can never run again.
    bool dead_ = false;
    CPCommandQueue queue_;
    const CPScriptCommand* current_ = nullptr;
    StopHandler stopHandler_;
};
