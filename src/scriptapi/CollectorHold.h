#pragma once

#include <lua.hpp>

// Keeps a script state's collector from running while a registered function
// runs. A collector step can run a script's finaliser, and a finaliser may
// call the very functions that free or move the engine memory the running
// function is reading: pushing a text, making a table or turning a number
// into text all allocate, and any allocation may take a step. The collector
// stops when the outermost registered call begins and goes on when it ends,
// also when it ends in an error; what fell due meanwhile is collected at the
// script's next allocation. What a script asked of collectgarbage stands: a
// collector the script stopped stays stopped after the call.
// A script's finaliser can only be set on a proxy (newproxy): until a script
// has made one, no collection runs script code, and the hold leaves the
// collector alone, since stopping and restarting it makes a collection step
// due at the next allocation, which over many calls is many full cycles.
class CollectorHold {
public:
    // What the holds of one state share.
    struct Record {
        int depth = 0;  // registered calls running, one inside another
        // The script has made a proxy, the one thing whose finaliser is
        // script code; until then a collection runs none, and no hold is
        // needed.
        bool finalisable = false;
        // A hold stopped the collector, and the outermost call restarts it.
        bool held = false;
        // The script stopped the collector itself, so no hold may restart it.
        bool stoppedByScript = false;
    };

    // Inside a registered function, whose closure carries the state's
    // record as its first upvalue (RegisterFunctionTable); a function
    // without one holds nothing. Every registered call makes one, so the
    // common case, no finaliser made, costs a count.
    explicit CollectorHold(lua_State* state)
        : state_(state), record_(static_cast<Record*>(lua_touserdata(state, lua_upvalueindex(1)))) {
        if (record_ != nullptr && record_->depth++ == 0 && record_->finalisable) {
            Stop();
        }
    }
    // Runs while a Lua error unwinds too, so it only sets the collector
    // going: no collection, and no script code, runs here.
    ~CollectorHold() {
        if (record_ != nullptr && --record_->depth == 0 && record_->held) {
            Restart();
        }
    }
    CollectorHold(const CollectorHold&) = delete;
    CollectorHold& operator=(const CollectorHold&) = delete;

    // Gives the state the record its holds share, and replaces its
    // collectgarbage with one that notes the script's own stop and restart
    // and runs no collection while a call holds the collector (the collector
    // takes it up once the call ends), and its newproxy with one that notes
    // that finalisers may exist. Before any registered function runs; a
    // second time only returns the record.
    static Record* Prepare(lua_State* state);

private:
    void Stop();
    void Restart();

    lua_State* state_;
    Record* record_;
};
