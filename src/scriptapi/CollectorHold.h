#pragma once

#include <cstddef>

#include <lua.hpp>

// Keeps a script's finalisers from running while a registered function
// runs. A collection can run a script's finaliser at any allocation, and a
// finaliser may call the very functions that free or move the engine memory
// the running function is reading: pushing a text, making a table or
// turning a number into text all allocate. The collector itself keeps its
// own pace throughout, inside calls as well (also while an error handler
// makes garbage); what the hold holds back is script code.
// Every script finaliser goes through this door: a proxy's metatable is
// shown to scripts as a stand-in whose "__gc" the proxy's own finaliser
// looks up when the proxy is collected, and the io library's file metatable
// is shown as a copy without one, so no script function ever sits in the
// "__gc" of a metatable the collector reads. A finaliser that falls due
// while a registered call runs waits, with its proxy, until the outermost
// call has ended, also when it ends in an error: it runs once the script
// has allocated again on that coroutine, right after the allocating
// instruction, as a finaliser runs at an allocation, or when the script
// asks for a collection.
class CollectorHold {
public:
    // What the holds of one state share.
    struct Record {
        int depth = 0;  // registered calls running, one inside another
        // Finalisers waiting for the outermost call to end lie in the
        // state's queue as function and proxy pairs, from slot first up to
        // slot end.
        int first = 1;
        int end = 1;
        // The state's bytes in use when the outermost call ended.
        size_t bytesAtEnd = 0;
    };

    // Inside a registered function, whose closure carries the state's
    // record as its first upvalue (RegisterFunctionTable); a function
    // without one holds nothing. Every registered call makes one, so a call
    // during which nothing fell due costs a count.
    explicit CollectorHold(lua_State* state)
        : state_(state), record_(static_cast<Record*>(lua_touserdata(state, lua_upvalueindex(1)))) {
        if (record_ != nullptr) {
            ++record_->depth;
        }
    }
    // Runs while a Lua error unwinds too, so it runs no script code: it only
    // has the coroutine look for its next allocation.
    ~CollectorHold() {
        if (record_ != nullptr && --record_->depth == 0 && record_->first != record_->end) {
            CallWaitingSoon();
        }
    }
    CollectorHold(const CollectorHold&) = delete;
    CollectorHold& operator=(const CollectorHold&) = delete;

    // Gives the state the record its holds share, replaces its newproxy
    // with one whose proxies' finalisers go through the hold and its
    // collectgarbage with one that runs the waiting finalisers, and shows
    // the io library's file metatable to scripts as a copy. Before any
    // registered function runs; a second time only returns the record.
    static Record* Prepare(lua_State* state);

private:
    void CallWaitingSoon();

    lua_State* state_;
    Record* record_;
};
