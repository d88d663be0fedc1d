#include "script/TextChunkDoor.h"

#include <string>

#include "core/PLog.h"

namespace {

// The longest part of a chunk's name a message shows.
constexpr size_t kShownName = 60;

// Hands on the caller's pieces until the first byte of the chunk turns out
// to be the escape byte; from then on the chunk has ended, so Lua's loader
// sees an empty text and reads nothing of what was handed.
struct TextReader {
    lua_Reader reader;
    void* data;
    bool started = false;
    bool refused = false;
};

const char* ReadText(lua_State* state, void* data, size_t* size) {
    TextReader& text = *static_cast<TextReader*>(data);
    *size = 0;
    if (text.refused) {
        return nullptr;
    }
    const char* const piece = text.reader(state, text.data, size);
    if (text.started || piece == nullptr || *size == 0) {
        return piece;
    }
    text.started = true;
    text.refused = piece[0] == LUA_SIGNATURE[0];
    if (text.refused) {
        *size = 0;
        return nullptr;
    }
    return piece;
}

// The chunk as Lua's messages name it: a file ("@name") or a name given as
// it is ("=name") by that name, any other (a script's name, or the text
// itself) as [string "..."] with its first line. Bytes that are no
// printable text show as '?', and a long name is cut.
std::string ChunkLabel(const char* chunkName) {
    const bool named = chunkName[0] == '@' || chunkName[0] == '=';
    std::string shown;
    for (const char* c = named ? chunkName + 1 : chunkName; *c != '\0' && (named || *c != '\n'); ++c) {
        if (shown.size() == kShownName) {
            shown += "...";
            break;
        }
        shown += *c >= 0x20 && *c < 0x7f ? *c : '?';
    }
    return named ? shown : "[string \"" + shown + "\"]";
}

// Where the script asked for the load ("[string "main"]:4"), or "" when no
// script function did.
std::string AskedAt(lua_State* state) {
    luaL_where(state, 1);
    std::string where = lua_tostring(state, -1);
    lua_pop(state, 1);
    if (where.size() >= 2) {
        where.resize(where.size() - 2);
    }
    return where;
}

// Replaces what the load left on the stack with the reason.
int Refuse(lua_State* state, const char* chunkName) {
    const std::string reason = ChunkLabel(chunkName) + " is not text but a precompiled chunk";
    const std::string where = AskedAt(state);
    LogMessage(GetLogStream(), 0, "Script chunk refused%s%s: %s", where.empty() ? "" : " at ", where.c_str(),
               reason.c_str());
    lua_pop(state, 1);
    lua_pushlstring(state, reason.data(), reason.size());
    return LUA_ERRSYNTAX;
}

}  // namespace

extern "C" int __wrap_lua_load(lua_State* state, lua_Reader reader, void* data, const char* chunkName) {
    // Lua names a chunk without a name so too.
    const char* const name = chunkName != nullptr ? chunkName : "?";
    TextReader text{reader, data};
    const int status = __real_lua_load(state, ReadText, &text, name);
    return text.refused ? Refuse(state, name) : status;
}
