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
class CollectorHold {
public:
    explicit CollectorHold(lua_State* state);
    ~CollectorHold();
    CollectorHold(const CollectorHold&) = delete;
    CollectorHold& operator=(const CollectorHold&) = delete;

    // Gives the state the record its holds share, and replaces its
    // collectgarbage with one that notes the script's own stop and restart
    // and runs no collection while a call holds the collector (the collector
    // takes it up once the call ends). Before any registered function runs;
    // a second time does nothing.
    static void Prepare(lua_State* state);

    // What the holds of one state share.
    struct Record;

private:
    lua_State* state_;
    Record* record_;
};
