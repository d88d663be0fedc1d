#pragma once

#include "script/PLuaScript.h"
#include "script/PScriptCommand.h"

// A read of a script's current command: the command stays whole until the
// read ends. Pushing its texts onto the script's stack can run a finaliser,
// and that may move the script on to its next command and send it new ones.
// Inline, as every command a script reads passes through it.
class CPCommandRead {
public:
    // No command when the script is null or has none current.
    explicit CPCommandRead(CPLuaScript* script)
        : script_(script), command_(script == nullptr ? nullptr : script->HoldCurrentCommand()) {}
    ~CPCommandRead() {
        if (command_ != nullptr) {
            script_->LetGoOfCommand(*command_);
        }
    }
    CPCommandRead(const CPCommandRead&) = delete;
    CPCommandRead& operator=(const CPCommandRead&) = delete;

    const CPScriptCommand* Get() const { return command_; }

private:
    CPLuaScript* script_;
    const CPScriptCommand* command_;
};
